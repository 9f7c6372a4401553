#include "daystat/stat_file_cache.h"

#include <cstring>
#include <mutex>

namespace data {

StatBytes StatFileCache::loadStatBytes(const std::string& path) {
    std::uint64_t size = 0;
    const FileStamp stamp = fileStamp(path, &size);
    {
        std::lock_guard<platform::Mutex> hold(lock_);
        if (cachedBytes_ && path == cachedPath_ && clampStamp(stamp) == clampStamp(cachedStamp_))
            return {cachedBytes_, stamp};
    }
    // Read outside the lock, so that one call's disk read does not hold up the others.
    return {std::make_shared<const Bytes>(platform::readWholeFile(path, size)), stamp};
}

void StatFileCache::updateStatCache(const std::string& path, FileStamp stamp, const SharedBytes& bytes) {
    std::lock_guard<platform::Mutex> hold(lock_);
    const Bytes empty;
    const Bytes& cached = cachedBytes_ ? *cachedBytes_ : empty;
    if (bytes == cachedBytes_ ||
        (bytes->size() == cached.size() &&
         (cached.empty() || std::memcmp(bytes->data(), cached.data(), cached.size()) == 0)))
        return;
    // Copy the path before touching any member, so a failed allocation leaves the cache whole.
    std::string newPath = path;
    cachedPath_.swap(newPath);
    cachedStamp_ = stamp;
    cachedBytes_ = bytes;
}

void StatFileCache::releaseStatCache() {
    SharedBytes bytes;
    std::string path;
    {
        std::lock_guard<platform::Mutex> hold(lock_);
        bytes.swap(cachedBytes_);
        path.swap(cachedPath_);
        cachedStamp_ = 0;
    }
}

StatFileCache& statFileCache() {
    static StatFileCache cache;
    return cache;
}

}  // namespace data
