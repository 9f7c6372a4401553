// What the stress programs add to the end-to-end support: file operations
// that report a sharing conflict instead of failing, as a writer racing the
// plug-in's calls meets them, calls that capture a whole outcome, and the
// process's memory, handles and thread-local storage slots.
#pragma once

#include "hostkit/dll_client.h"
#include "hostkit/record_builder.h"
#include "hostkit/win_thread.h"
#include "tests/support/call_outcome.h"
#include "tests/support/e2e_support.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Makes the run directory's data\<market>\DAYSTAT for the three markets.
void makeDataTree();

// A statistics file: a 6-byte header, then one record per day, every field
// and the header derived from seed so that files of different seeds differ.
Bytes seededStatBytes(const std::vector<std::uint16_t>& days, std::uint32_t seed);

// A last-write time: 2024-01-01 plus the given number of seconds.
FILETIME secondsAfter2024(std::int64_t seconds);
// Each returns false when another handle on the file stands in the way.
bool tryWriteFile(const std::string& path, const Bytes& bytes, FILETIME lastWrite);
bool tryTouchFile(const std::string& path, FILETIME lastWrite);
bool tryDeleteFile(const std::string& path);
// A file of the given size that takes no disk space (its bytes read as 0):
// one too large for a 32-bit process to hold, so a call's read of it fails for
// want of memory.
void writeSparseFile(const std::string& path, std::uint64_t size);

// Puts new bytes in place the way an updater should while the host runs:
// written beside the file, the old one moved aside (to a name of its own,
// given by serial), the new one renamed in, the old one deleted. False when
// another handle stands in the way of a move or a delete, or the file is gone.
bool tryReplaceFile(const std::string& path, const Bytes& bytes, FILETIME lastWrite, long serial);

struct Request {
    std::string code;
    std::uint32_t indexFlag;
    std::int32_t period;
    std::vector<hostkit::Bar> bars;
    float param1, param2;
};

// Builds the request in memory (reset first) and calls fn on it.
testsupport::CallOutcome call(hostkit::IndicatorFn fn, const Request& request, hostkit::HostMemory& memory);

// The value the next kernel handle would get. Handles are given out lowest
// free first, so a handle left open anywhere in the process moves it up.
// (Wine's GetProcessHandleCount answers 0.)
std::uintptr_t lowestFreeHandle();
// The thread-local storage slot the next TlsAlloc would give: the lowest free one.
std::uint32_t lowestFreeTlsSlot();

// The memory the process has committed (what Wine reports of private usage).
std::size_t committedBytes();

}  // namespace testsupport
