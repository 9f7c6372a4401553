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
// whole seconds; false when nothing is found under the path. The path holds no
// wildcard.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
bool lastWriteLocalTime(const std::string& path, LocalTime& out);

// The whole content of a file; empty when it cannot be opened or read, or is empty.
// A short read keeps what arrived. Allocation failure also yields empty.
Bytes readWholeFile(const std::string& path);

// Full path of the running process's executable, as the system gives it.
std::string executablePath();

// A number that tells the calling thread apart from every other live thread.
std::uint32_t currentThreadId();

}  // namespace data::platform
