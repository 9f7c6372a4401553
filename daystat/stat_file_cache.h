// The one-entry cache of the last statistics file read, shared by every
// BIGORDER and ORDER call of the process.
#pragma once

#include "daystat/byte_span.h"
#include "daystat/file_stamp.h"
#include "platform/mutex.h"
#include "platform/text.h"

#include <string_view>

namespace data {

struct StatBytes {
    SharedBytes bytes;  // empty when the file is missing or unreadable, or memory ran out
    FileStamp stamp;
    std::uint64_t lookedUpSize = 0;  // the file's size, as the stamp's lookup or the read found it
    bool hit = false;                // the cached bytes: taking them in would change nothing
};

// Hosts run formulas on several threads, so every member is read and replaced
// under one lock; a call keeps its bytes alive through its own reference, so a
// replacement or release by another call never pulls them from under it.
class StatFileCache {
public:
    constexpr StatFileCache() = default;
    // The file's bytes, from the cache when path and stamp match, else from disk.
    // For a path other than the cached one the stamp is the read file's own.
    StatBytes loadStatBytes(const platform::Text& path);
    // Takes the call's file in when its bytes differ from the cached ones. When
    // memory for the path runs out the cache stays as it was. Bytes equal to the
    // cached ones are swapped for the cached block, so that the block just read
    // serves the next miss.
    void updateStatCache(const platform::Text& path, FileStamp stamp, SharedBytes& bytes);
    void releaseStatCache();

private:
    platform::Mutex lock_;
    platform::Text cachedPath_;
    FileStamp cachedStamp_ = 0;
    SharedBytes cachedBytes_;
    SharedBytes spare_;  // bytes the cache let go of that no call holds: the next miss reads into them
};

// The process-wide cache.
StatFileCache& statFileCache();

}  // namespace data
