// What the end-to-end programs share: the data tree below the program's own
// directory (where DATA.dll looks for statistics files), statistics files
// written byte by byte, and calls through the checking thunk.
#pragma once

#include "tests/support/call_outcome.h"
#include "tests/support/literal_ratio.h"
#include "tests/support/stat_file_builder.h"
#include "hostkit/dll_client.h"
#include "hostkit/win_thread.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;
using Slots = std::vector<std::uint32_t>;

inline std::uint32_t bits(float f) { return hostkit::floatBits(f); }

// The directory of this executable in the ANSI code page, without a trailing
// backslash: the plug-in's run directory.
const std::string& runDir();

// The DLL next to this executable, loaded once for the life of the process.
hostkit::DataDll& dll();
std::string dllPath();

// Statistics directories below the run directory, by the names the plug-in uses.
constexpr const char* kSh = "sh";
constexpr const char* kSz = "sz";
constexpr const char* kB = "B$";
std::string statPath(const char* market, const std::string& fileCode);

// A record whose numbers differ from those of every other seed.
testsupport::StatRecord distinctRecord(std::uint16_t day, std::uint32_t seed);

// A file's bytes: a 6-byte header, unique to each file made in the process
// unless given, so that no two files compare equal by accident, and 28 bytes
// per record, the 8 unread ones (whatever the record's unread) noise of its day.
Bytes statBytes(const std::vector<testsupport::StatRecord>& records);
Bytes statBytes(const std::vector<testsupport::StatRecord>& records, std::uint64_t header);

void makeDirectories(const std::string& dir);
// Every write without a time of its own gets a last-write time a whole second
// after that of the previous write, so a rewrite is never taken for the
// cached file by accident of the clock.
void writeFile(const std::string& path, const Bytes& bytes);
void removeFile(const std::string& path);

// Last-write times, set exactly (100 ns units) and read back to be sure.
FILETIME fileTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
FILETIME plus(FILETIME t, std::int64_t hundredNs);
void setLastWrite(const std::string& path, FILETIME t);
void writeFile(const std::string& path, const Bytes& bytes, FILETIME lastWrite);

// Daily bars: one per day number, at a time of day that truncation must drop.
std::vector<hostkit::Bar> barsOn(std::initializer_list<std::int32_t> days);
std::vector<hostkit::Bar> barsOn(const std::vector<std::int32_t>& days);

// The processor defaults, and every exception unmasked under each x87 precision.
struct FpuState {
    std::uint16_t x87;
    std::uint32_t mxcsr;
};
constexpr FpuState kFpuStates[] = {{hostkit::kX87Default, hostkit::kMxcsrDefault},
                                   {hostkit::kX87AllUnmasked24, hostkit::kMxcsrAllUnmasked},
                                   {hostkit::kX87AllUnmasked53, hostkit::kMxcsrAllUnmasked},
                                   {hostkit::kX87AllUnmasked64, hostkit::kMxcsrAllUnmasked}};
::testing::Message& operator<<(::testing::Message& m, const FpuState& s);

struct Checked {
    std::int32_t result;
    hostkit::FpuCallState fpu;
};

// Calls an export through the thunk under the given FPU state and records a
// failure unless the call removed its arguments, left both control words as
// set and raised no floating-point exception flag.
Checked callIndicator(hostkit::IndicatorFn fn, const void* record, std::uint16_t x87 = hostkit::kX87Default,
                      std::uint32_t mxcsr = hostkit::kMxcsrDefault);
const char* callText(const char* source, const char* begin, const char* end, const char* slot,
                     std::uint16_t x87 = hostkit::kX87Default, std::uint32_t mxcsr = hostkit::kMxcsrDefault);
const char* callTextOf(hostkit::TextFn fn, const char* source, const char* begin, const char* end, const char* slot,
                       std::uint16_t x87 = hostkit::kX87Default, std::uint32_t mxcsr = hostkit::kMxcsrDefault);
::testing::AssertionResult cleanCall(const hostkit::FpuCallState& state);

// Every slot, bit for bit, and the guard words around them.
::testing::AssertionResult slotsAre(const hostkit::RecordBuilder& record, const Slots& expected);

// A daily-chart request for code over bars on the given days, parameters as floats.
struct DailyRequest {
    hostkit::HostMemory memory{8u << 20};
    hostkit::RecordBuilder record{memory};
    explicit DailyRequest(const std::string& code, std::vector<std::int32_t> days = {}, bool index = false);
    data::HostCalcRecord* build() { return record.build(); }
};

// The float nearest to v / 1000 (ties to even).
inline std::uint32_t thousandthBits(std::uint32_t v) { return testsupport::ratioToFloat32(v, 1000).bits; }

// The slot BIGORDER writes from big[field] (0 to 5: bigOrder11 to bigOrder23),
// the slot ORDER writes from a 24-bit value, and the 0.0 of a bar older than
// the record under the cursor.
inline std::uint32_t bigSlot(const testsupport::StatRecord& r, int field) { return thousandthBits(r.big[field]); }
inline std::uint32_t orderSlot(std::uint32_t v) { return bits(static_cast<float>(v)); }
constexpr std::uint32_t Z = 0x00000000;

// Bytes in busy blocks over every heap of the process, the C runtime's included.
std::uint64_t heapBytesInUse();

// Runs the request through BIGORDER or ORDER and returns the result.
std::int32_t bigOrder(DailyRequest& request, std::uint16_t x87 = hostkit::kX87Default,
                      std::uint32_t mxcsr = hostkit::kMxcsrDefault);
std::int32_t order(DailyRequest& request, std::uint16_t x87 = hostkit::kX87Default,
                   std::uint32_t mxcsr = hostkit::kMxcsrDefault);

}  // namespace testsupport
