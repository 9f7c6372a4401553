#include "daystat/stat_file_cache.h"

#include <cstring>
#include <optional>
#include <utility>

namespace data {

namespace {

// A path other than the cached one misses whatever its stamp, so its stamp is
// taken from the file as it is read, which under Wine costs far less than a
// lookup by name. Only where no bytes come does the lookup tell a missing file
// from one that cannot be read. The spare's size is the likely size: the
// files of one market are much alike.
StatBytes readUncached(const platform::Text& path, SharedBytes spare) {
    std::optional<std::uint64_t> hint;
    if (spare.capacity() > 1) hint = spare.capacity() - 1;  // one byte more is read, to see the end
    platform::LocalTime written;
    StatBytes out;
    out.bytes = platform::readWholeFile(path.c_str(), hint, std::move(spare), &written);
    if (out.bytes.empty()) {
        out.stamp = fileStamp(path.c_str(), &out.lookedUpSize);
    } else {
        out.stamp = stampOf(written);
        out.lookedUpSize = out.bytes.size();
    }
    return out;
}

}  // namespace

// Every lookup and read happens outside the lock, so that one call's disk
// work does not hold up the others. A call for the cached path takes the
// cached file's bytes and stamp together, with one lock, and uses them when
// the lookup finds that stamp.
StatBytes StatFileCache::loadStatBytes(const platform::Text& path) {
    SharedBytes cached, spare;
    FileStamp cachedStamp = 0;
    {
        platform::LockGuard hold(lock_);
        if (!cachedBytes_.empty() && path.view() == cachedPath_.view()) {
            cached = cachedBytes_;
            cachedStamp = cachedStamp_;
        } else {
            spare = std::move(spare_);
        }
    }
    if (cached.empty()) return readUncached(path, std::move(spare));
    std::uint64_t size = 0;
    const FileStamp stamp = fileStamp(path.c_str(), &size);
    if (clampStamp(stamp) == clampStamp(cachedStamp)) return {std::move(cached), stamp, size, true};
    cached = SharedBytes();
    {
        platform::LockGuard hold(lock_);
        spare = std::move(spare_);
    }
    // A file the lookup did not find may still be there by now.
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
