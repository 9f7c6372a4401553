// A platform seam that serves files from memory and fails any one of its file
// operations on request: the stamp lookup, and the open, size and read steps
// of a whole-file read; and any one allocation of the module. Linked in place
// of the real seam for fault injection.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The executable's path the fake reports; the run directory is "C:\host".
constexpr const char* kExecutablePath = "C:\\host\\host.exe";

enum class Op { StampLookup, Open, Size, Read };

enum class Fault {
    None,
    NotFound,   // stamp lookup: nothing under the path
    Fails,      // open or size: the step fails
    ReadError,  // read: the read reports an error
    ShortRead,  // read: only the first shortBytes arrive
};

using Bytes = std::vector<std::uint8_t>;

void putFile(const std::string& path, const Bytes& bytes, const data::platform::LocalTime& stamp);
void removeAllFiles();

// Makes operation number index (0-based, counted from now) fail.
void failOperation(int index, Fault fault, std::size_t shortBytes = 0);
void clearFault();

// Operations since the last call of clearFault or failOperation, and what each was.
int operationCount();
Op operationKind(int index);
// Whole-file reads started since the process began.
int readCount();

// Makes the nth allocation of the module from now (1-based) fail; the others go through.
void failAllocation(long n);
// Stops counting; whether the chosen allocation was reached.
bool disarmAllocation();
// Allocations of the module since the process began, failed ones included.
long allocationCount();

}  // namespace testsupport
