#include "daystat/stat_file_cache.h"

#include <cstring>
#include <utility>

namespace data {

StatBytes StatFileCache::loadStatBytes(const platform::Text& path) {
    std::uint64_t size = 0;
    const FileStamp stamp = fileStamp(path.c_str(), &size);
    SharedBytes spare;
    {
        platform::LockGuard hold(lock_);
        if (!cachedBytes_.empty() && path.view() == cachedPath_.view() &&
            clampStamp(stamp) == clampStamp(cachedStamp_))
            return {cachedBytes_, stamp, size, true};
        spare = std::move(spare_);
    }
    // Read outside the lock, so that one call's disk read does not hold up the
    // others. A file the lookup did not find may still be there by now.
    std::optional<std::uint64_t> known;
    if (stamp != kMissingStamp) known = size;
    return {platform::readWholeFile(path.c_str(), known, std::move(spare)), stamp, size};
}

void StatFileCache::updateStatCache(const platform::Text& path, FileStamp stamp, SharedBytes& bytes) {
    // Copy the path before taking the lock and touching any member, so a
    // failed allocation leaves the cache whole.
    auto newPath = platform::Text::copyOf(path.view());
    platform::Text oldPath;  // released after the lock
    SharedBytes oldBytes;
    platform::LockGuard hold(lock_);
    if (bytes.sameBlock(cachedBytes_)) return;
    if (bytes.size() == cachedBytes_.size() &&
        (bytes.empty() || std::memcmp(bytes.data(), cachedBytes_.data(), bytes.size()) == 0)) {
        // The same bytes read again: the call goes on with the cached block,
        // and the one just read becomes the spare.
        if (bytes.unique()) {
            oldBytes = std::move(spare_);
            spare_ = std::move(bytes);
            bytes = cachedBytes_;
        }
        return;
    }
    if (!newPath) return;
    oldPath = std::move(cachedPath_);
    cachedPath_ = std::move(*newPath);
    oldBytes = std::move(cachedBytes_);
    cachedBytes_ = bytes;
    cachedStamp_ = stamp;
    // Bytes no call holds any more take the next miss's read. Whether any call
    // holds them cannot change here: calls get the cached bytes under the lock.
    if (oldBytes.unique()) std::swap(oldBytes, spare_);
}

void StatFileCache::releaseStatCache() {
    SharedBytes bytes, spare;
    platform::Text path;
    platform::LockGuard hold(lock_);
    bytes = std::move(cachedBytes_);
    spare = std::move(spare_);
    path = std::move(cachedPath_);
    cachedStamp_ = 0;
}

namespace {
platform::Resident<StatFileCache> cache;
}

StatFileCache& statFileCache() { return cache.value; }

}  // namespace data
