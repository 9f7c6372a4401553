// The thin seam between the portable logic and the operating system.
// The Windows side is what ships in DATA.dll; the POSIX side serves native tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace data::platform {

using Bytes = std::vector<std::uint8_t>;

// The last-write time of the file or directory at path as local calendar time,
// whole seconds, and, where size is given, its size as the same lookup found
// it; false when nothing is found under the path. The path holds no wildcard.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
bool lastWriteLocalTime(const std::string& path, LocalTime& out, std::uint64_t* size = nullptr);

// The whole content of a file; empty when it cannot be opened or read, or is empty.
// A short read keeps what arrived. Allocation failure, and a file of
// kMaxFileBytes or more, which a 32-bit process cannot hold, also yield empty.
// expectedSize is the size the file is thought to have: a file of that size is
// read with one read call and no separate size query; a file of any other size
// is read whole all the same, but one thought to be too large is not read.
Bytes readWholeFile(const std::string& path, std::uint64_t expectedSize = 0);

// The most a file read may hold.
constexpr std::uint64_t kMaxFileBytes = 0x7FFFFFFF;

// Full path of the running process's executable, as the system gives it.
std::string executablePath();

// A number that tells the calling thread apart from every other live thread.
std::uint32_t currentThreadId();

}  // namespace data::platform
