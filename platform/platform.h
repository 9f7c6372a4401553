// The thin seam between the portable logic and the operating system.
// The Windows side is what ships in DATA.dll; the POSIX side serves native tests.
#pragma once

#include "platform/shared_bytes.h"
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace data::platform {

// The last-write time of the file or directory at path as local calendar time,
// whole seconds, and, where size is given, its size as the same lookup found
// it; false when nothing is found under the path. The path holds no wildcard.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
bool lastWriteLocalTime(const char* path, LocalTime& out, std::uint64_t* size = nullptr);

// The most a file read may hold.
constexpr std::uint64_t kMaxFileBytes = 0x7FFFFFFF;

// The content of a file, empty when it cannot be opened or read, or is empty.
// sizeHint is the size the file is expected to have (the size a lookup just
// found, or the size of the block at hand); without it the open file's size
// is taken. A file larger than the hint, or replaced by a larger one after the
// lookup, is read as the larger one, whole; a device, a pipe or a file that
// keeps growing yields nothing, so none can fill the memory; a short read
// keeps what arrived. A file of kMaxFileBytes or more, and allocation failure,
// also yield empty. Other processes may delete or rename the file while it is
// read; a writer that opens it for writing is kept out. The bytes go into
// spare where no one else holds it and it is large enough. Where written is
// given, it gets the open file's last-write time as lastWriteLocalTime gives
// it, from the file whose bytes came; no bytes come when that time cannot be
// had.
SharedBytes readWholeFile(const char* path, std::optional<std::uint64_t> sizeHint, SharedBytes spare = SharedBytes(),
                          LocalTime* written = nullptr);

// Full path of the running process's executable, however long; nothing when
// the system cannot give it or memory runs out.
std::optional<Text> executablePath();

// Whether c is the first byte of a double-byte character in the process's
// ANSI code page.
bool isLeadByte(unsigned char c);

// A number that tells the calling thread apart from every other live thread.
std::uint32_t currentThreadId();

// The length of a NUL-terminated text. The text export measures texts of tens
// of kilobytes, which the C runtime the module runs with may count a byte at
// a time (Wine's does).
std::size_t textLength(const char* text);

}  // namespace data::platform
