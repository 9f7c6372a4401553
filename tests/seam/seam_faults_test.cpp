// Each system call of the seam's Windows side failing in turn, through the
// seam's own table: the seam that DATA.dll links, built into this program
// with the module's core, so that the DLL itself carries no hook. Each
// failure gives what the seam documents for it (nothing found, no bytes, no
// path) or the same as with the table whole, where a fallback serves; never
// another value. Through the module, BIGORDER then gives its full result or
// refuses with -1 and the slots untouched, and the file it cached is served
// again once the table is whole. isDBCSLeadByte, which has no failure, is
// left alone: its answers are the code page's, which the run directory's
// tests under code page 936 cover.
#include "daystat/run_directory.h"
#include "daystat/stat_file_cache.h"
#include "hostkit/record_builder.h"
#include "indicators/bigorder.h"
#include "platform/platform.h"
#include "platform/win32/stamp_lookup.h"
#include "platform/win32/system_calls.h"
#include "plugin/module_lifecycle.h"
#include "tests/support/call_outcome.h"
#include "tests/support/literal_ratio.h"
#include "tests/support/stat_file_builder.h"
#include "tests/support/fake_system_calls.h"
#include "tests/support/e2e_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using data::platform::kSystemCalls;
using data::platform::SystemCalls;
using data::platform::systemCalls;
using Bytes = std::vector<std::uint8_t>;

// Each entry's failure, as the system reports one.
NTSTATUS NTAPI failQuery(POBJECT_ATTRIBUTES, PFILE_NETWORK_OPEN_INFORMATION) {
    return static_cast<NTSTATUS>(0xC0000022);  // STATUS_ACCESS_DENIED
}
HANDLE WINAPI failOpen(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
}
HANDLE WINAPI failOpenWide(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
}
// Fails after half the bytes asked for have arrived.
BOOL WINAPI failRead(HANDLE file, LPVOID into, DWORD count, LPDWORD got, LPOVERLAPPED overlapped) {
    kSystemCalls.readFile(file, into, count / 2, got, overlapped);
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
}
BOOL WINAPI failSize(HANDLE, PLARGE_INTEGER) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
BOOL WINAPI failFileTime(HANDLE, LPFILETIME, LPFILETIME, LPFILETIME) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
// Closes, and says it did not.
BOOL WINAPI failClose(HANDLE h) {
    kSystemCalls.closeHandle(h);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
BOOL WINAPI failToLocal(const FILETIME*, LPFILETIME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
BOOL WINAPI failToSystem(const FILETIME*, LPSYSTEMTIME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
DWORD WINAPI failModuleName(HMODULE, LPSTR, DWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}
// Cuts the name to the buffer, however large.
DWORD WINAPI moduleNameNeverFits(HMODULE, LPSTR into, DWORD capacity) {
    std::memset(into, 'a', capacity - 1);
    into[capacity - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
}
ULONG NTAPI everyNameADevice(PCWSTR) { return 3; }

// What the seam is asked, each a bit of a fault's mask.
enum Probe : unsigned {
    kStampPlain = 1,          // the stamp of a plain path
    kStampRewritten = 2,      // of a path the Win32 layer rewrites
    kStampLong = 4,           // of a path too long for the ANSI functions
    kReadTimed = 8,           // a whole-file read with the open file's time, no size known
    kReadSized = 16,          // a read of a file whose size is known
    kReadLong = 32,           // a read of a file of a long path
    kExecutablePath = 64,     // the running program's path
};
constexpr unsigned kProbes[] = {kStampPlain, kStampRewritten, kStampLong, kReadTimed,
                                kReadSized,  kReadLong,       kExecutablePath};

enum class Call { Full, Refused };

struct Fault {
    std::size_t entry;  // offsetof(SystemCalls, the entry apply replaces)
    const char* name;
    void (*apply)(SystemCalls&);
    // The probes that fail on the native route, and on the Win32 route; every
    // other probe gives what it gives with the table whole.
    unsigned failsNative, failsWin32;
    // BIGORDER for a file not in the cache, and for the cached file unchanged.
    Call miss, hit;
};

constexpr unsigned kStamps = kStampPlain | kStampRewritten | kStampLong;

// The cached file's hit needs only its stamp; where the stamp cannot be had
// it is taken as missing, and the file is read again whole.
constexpr Fault kFaults[] = {
    {offsetof(SystemCalls, queryFullAttributesFile), "queryFullAttributesFile", [](SystemCalls& c) { c.queryFullAttributesFile = failQuery; },
     kStampPlain | kStampLong, 0, Call::Full, Call::Full},
    {offsetof(SystemCalls, getFileAttributesExA), "getFileAttributesExA", [](SystemCalls& c) { c.getFileAttributesExA = testsupport::failAttributes<ERROR_ACCESS_DENIED>; }, kStampRewritten,
     kStampPlain | kStampRewritten, Call::Full, Call::Full},
    {offsetof(SystemCalls, getFileAttributesExW), "getFileAttributesExW", [](SystemCalls& c) { c.getFileAttributesExW = testsupport::failAttributesWide<ERROR_ACCESS_DENIED>; }, 0, kStampLong,
     Call::Full, Call::Full},
    {offsetof(SystemCalls, createFileA), "createFileA", [](SystemCalls& c) { c.createFileA = failOpen; }, kReadTimed | kReadSized,
     kReadTimed | kReadSized, Call::Refused, Call::Full},
    {offsetof(SystemCalls, createFileW), "createFileW", [](SystemCalls& c) { c.createFileW = failOpenWide; }, kReadLong, kReadLong, Call::Full,
     Call::Full},
    {offsetof(SystemCalls, readFile), "readFile", [](SystemCalls& c) { c.readFile = failRead; }, kReadTimed | kReadSized | kReadLong,
     kReadTimed | kReadSized | kReadLong, Call::Refused, Call::Full},
    {offsetof(SystemCalls, getFileSizeEx), "getFileSizeEx", [](SystemCalls& c) { c.getFileSizeEx = failSize; }, kReadTimed | kReadLong,
     kReadTimed | kReadLong, Call::Refused, Call::Full},
    {offsetof(SystemCalls, getFileTime), "getFileTime", [](SystemCalls& c) { c.getFileTime = failFileTime; }, kReadTimed, kReadTimed, Call::Refused,
     Call::Full},
    {offsetof(SystemCalls, closeHandle), "closeHandle", [](SystemCalls& c) { c.closeHandle = failClose; }, 0, 0, Call::Full, Call::Full},
    {offsetof(SystemCalls, fileTimeToLocalFileTime), "fileTimeToLocalFileTime", [](SystemCalls& c) { c.fileTimeToLocalFileTime = failToLocal; },
     kStamps | kReadTimed, kStamps | kReadTimed, Call::Refused, Call::Full},
    {offsetof(SystemCalls, fileTimeToSystemTime), "fileTimeToSystemTime", [](SystemCalls& c) { c.fileTimeToSystemTime = failToSystem; }, kStamps | kReadTimed,
     kStamps | kReadTimed, Call::Refused, Call::Full},
    {offsetof(SystemCalls, getModuleFileNameA), "getModuleFileNameA", [](SystemCalls& c) { c.getModuleFileNameA = failModuleName; }, kExecutablePath,
     kExecutablePath, Call::Full, Call::Full},
    {offsetof(SystemCalls, getModuleFileNameA), "getModuleFileNameA, the name never fitting", [](SystemCalls& c) { c.getModuleFileNameA = moduleNameNeverFits; },
     kExecutablePath, kExecutablePath, Call::Full, Call::Full},
    // A plain path whose native form cannot be made goes through the Win32
    // layer; a long one has only the long form.
    {offsetof(SystemCalls, multiByteToUnicodeN), "multiByteToUnicodeN", [](SystemCalls& c) { c.multiByteToUnicodeN = testsupport::failConversion; }, kStampLong | kReadLong,
     kStampLong | kReadLong, Call::Full, Call::Full},
    {offsetof(SystemCalls, oemToUnicodeN), "oemToUnicodeN, the file functions taking ANSI paths",
     [](SystemCalls& c) { c.oemToUnicodeN = testsupport::failConversion; }, 0, 0, Call::Full, Call::Full},
    {offsetof(SystemCalls, oemToUnicodeN), "oemToUnicodeN, the file functions taking OEM paths",
     [](SystemCalls& c) {
         c.areFileApisANSI = testsupport::oemFileApis;
         c.oemToUnicodeN = testsupport::failConversion;
     },
     kStampLong | kReadLong, kStampLong | kReadLong, Call::Full, Call::Full},
    // A name taken for a device goes through the Win32 layer.
    {offsetof(SystemCalls, isDosDeviceName), "isDosDeviceName", [](SystemCalls& c) { c.isDosDeviceName = everyNameADevice; }, 0, 0, Call::Full, Call::Full},
};

// The entries with no row of their own: the stamp's route, which every test
// runs both of; the code page of the file functions, which only chooses a
// conversion (the OEM row sets it); and the lead-byte test, which cannot fail.
constexpr std::size_t kNoRow[] = {offsetof(SystemCalls, lookUpAttributes), offsetof(SystemCalls, areFileApisANSI),
                                  offsetof(SystemCalls, isDBCSLeadByte)};

// An entry added to the table without a row here does not build.
constexpr bool everyEntryHasARow() {
    static_assert(sizeof(SystemCalls) % sizeof(void (*)()) == 0, "the table holds function pointers alone");
    for (std::size_t at = 0; at < sizeof(SystemCalls); at += sizeof(void (*)())) {
        bool found = false;
        for (const Fault& f : kFaults) found = found || f.entry == at;
        for (std::size_t n : kNoRow) found = found || n == at;
        if (!found) return false;
    }
    return true;
}
static_assert(everyEntryHasARow(), "every entry of SystemCalls has a row in kFaults or in kNoRow");

// What a probe gave: whether anything came, and what.
struct Answer {
    bool given = false;
    data::platform::LocalTime time{};
    std::uint64_t size = 0;
    Bytes bytes;
    std::string text;
    bool operator==(const Answer& o) const {
        return std::tie(given, time.year, time.month, time.day, time.hour, time.minute, time.second, size, bytes,
                        text) == std::tie(o.given, o.time.year, o.time.month, o.time.day, o.time.hour, o.time.minute,
                                          o.time.second, o.size, o.bytes, o.text);
    }
};

std::ostream& operator<<(std::ostream& os, const Answer& a) {
    if (!a.given) return os << "nothing";
    return os << a.time.year << '-' << a.time.month << '-' << a.time.day << ' ' << a.time.hour << ':' << a.time.minute
              << ':' << a.time.second << ", size " << a.size << ", " << a.bytes.size() << " bytes, text \"" << a.text
              << '"';
}

constexpr int kDays = 5;
constexpr int kFirstDay = 15000;

std::vector<testsupport::StatRecord> statRecords(std::uint32_t seed) {
    std::vector<testsupport::StatRecord> records;
    for (int n = 0; n < kDays; ++n) {
        testsupport::StatRecord r;
        r.day = static_cast<std::uint16_t>(kFirstDay + n);
        for (int k = 0; k < 6; ++k)
            r.big[k] = static_cast<std::uint16_t>(seed * 1009u + static_cast<std::uint32_t>(n * 97 + k * 13));
        records.push_back(r);
    }
    return records;
}

Bytes statFile(std::uint32_t seed) { return testsupport::statFileBytes(statRecords(seed)); }

using Outcome = testsupport::CallOutcome;

// BIGORDER's full result on the file of seed with parameters 1 and 2: bigOrder12 / 1000.
Outcome fullResult(std::uint32_t seed) {
    Outcome o{0, {}};
    for (const testsupport::StatRecord& r : statRecords(seed))
        o.slots.push_back(testsupport::ratioToFloat32(r.big[1], 1000).bits);
    return o;
}

Outcome refused() { return testsupport::refusedCall(kDays); }

class SeamFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int i = 0; i < 3; ++i) testsupport::writeFile(statPath(i), statFile(static_cast<std::uint32_t>(i + 1)));
        // A file below a folder path longer than the ANSI functions take.
        std::string longDir = testsupport::runDir();
        while (longDir.size() < MAX_PATH) longDir += "\\folder-of-a-deep-tree";
        longPath_ = new std::string(longDir + "\\600000.DAT");
        testsupport::writeFile(*longPath_, statFile(9));
        data::startUp();
    }
    static void TearDownTestSuite() { data::unloadRoutine(); }

    const testsupport::SystemCallsGuard restore_;

    static std::string statPath(int i) { return testsupport::statPath(testsupport::kSh, code(i)); }
    static std::string code(int i) { return "60000" + std::to_string(i); }

    static Answer probe(unsigned which) {
        Answer a;
        const std::string plain = statPath(0);
        std::string rewritten = plain;
        rewritten[rewritten.rfind('\\')] = '/';
        switch (which) {
            case kStampPlain: a.given = data::platform::lastWriteLocalTime(plain.c_str(), a.time, &a.size); break;
            case kStampRewritten:
                a.given = data::platform::lastWriteLocalTime(rewritten.c_str(), a.time, &a.size);
                break;
            case kStampLong: a.given = data::platform::lastWriteLocalTime(longPath_->c_str(), a.time, &a.size); break;
            case kReadTimed:
            case kReadSized:
            case kReadLong: {
                const std::string& path = which == kReadLong ? *longPath_ : plain;
                std::optional<std::uint64_t> hint;
                if (which == kReadSized) hint = statFile(1).size();
                data::platform::LocalTime written{};
                const data::SharedBytes b = data::platform::readWholeFile(path.c_str(), hint, data::SharedBytes(),
                                                                          which == kReadTimed ? &written : nullptr);
                // The time means something only with the bytes it came with.
                a.given = !b.empty();
                if (a.given) {
                    a.bytes.assign(b.data(), b.data() + b.size());
                    a.time = written;
                }
                break;
            }
            case kExecutablePath: {
                const auto path = data::platform::executablePath();
                a.given = path.has_value();
                if (a.given) a.text = std::string(path->view());
                break;
            }
        }
        return a;
    }

    // BIGORDER for the daily bars of file i's days.
    static Outcome bigOrder(int i) {
        std::vector<std::int32_t> days;
        for (int n = 0; n < kDays; ++n) days.push_back(kFirstDay + n);
        testsupport::DailyRequest request(code(i), days);
        hostkit::RecordBuilder& b = request.record;
        b.setParam(1, 1.0f);
        b.setParam(2, 2.0f);
        const std::int32_t ret = data::BIGORDER(b.build());
        EXPECT_TRUE(b.guardsIntact()) << "a write outside the result slots";
        return {ret, b.results()};
    }

    static std::string* longPath_;
};

std::string* SeamFaults::longPath_ = nullptr;

TEST_F(SeamFaults, EachEntryFailingGivesNothingOrTheSame) {
    for (const auto route : {data::platform::nativeFirstLookup, data::platform::win32Lookup}) {
        const bool native = route == data::platform::nativeFirstLookup;
        systemCalls.lookUpAttributes = route;
        std::vector<Answer> whole;
        for (unsigned p : kProbes) {
            whole.push_back(probe(p));
            ASSERT_TRUE(whole.back().given) << "probe " << p << " with the table whole";
        }
        for (const Fault& f : kFaults) {
            const testsupport::SystemCallsGuard restore;
            f.apply(systemCalls);
            const unsigned fails = native ? f.failsNative : f.failsWin32;
            for (std::size_t k = 0; k < std::size(kProbes); ++k) {
                const Answer got = probe(kProbes[k]);
                const Answer expected = fails & kProbes[k] ? Answer{} : whole[k];
                EXPECT_EQ(got, expected) << f.name << " failing, probe " << kProbes[k] << ", "
                                         << (native ? "native" : "Win32") << " route";
            }
        }
    }
}

TEST_F(SeamFaults, BigOrderGivesItsResultOrRefusesWhateverEntryFails) {
    const Outcome full0 = fullResult(1), full1 = fullResult(2);
    ASSERT_EQ(bigOrder(0), full0);
    for (const auto route : {data::platform::nativeFirstLookup, data::platform::win32Lookup}) {
        for (const Fault& f : kFaults) {
            const std::string context = std::string(f.name) + " failing, " +
                                        (route == data::platform::nativeFirstLookup ? "native" : "Win32") + " route";
            {
                const testsupport::SystemCallsGuard whole;
                systemCalls.lookUpAttributes = route;
                // A file not in the cache, the cache empty.
                data::statFileCache().releaseStatCache();
                {
                    const testsupport::SystemCallsGuard restore;
                    f.apply(systemCalls);
                    EXPECT_EQ(bigOrder(1), f.miss == Call::Full ? full1 : refused()) << context << ", a miss";
                }
                // The cached file, unchanged.
                ASSERT_EQ(bigOrder(0), full0) << context;
                const testsupport::SystemCallsGuard restore;
                f.apply(systemCalls);
                EXPECT_EQ(bigOrder(0), f.hit == Call::Full ? full0 : refused()) << context << ", a hit";
            }
            EXPECT_EQ(bigOrder(0), full0) << context << ", the table whole again";
        }
    }
}

// The run directory comes from the program's path at start-up: without it,
// no statistics file is looked for, rather than one below the drive's root.
TEST_F(SeamFaults, StartUpWithoutTheProgramsPathFindsNoFile) {
    for (auto moduleName : {failModuleName, moduleNameNeverFits}) {
        data::unloadRoutine();
        {
            const testsupport::SystemCallsGuard restore;
            systemCalls.getModuleFileNameA = moduleName;
            data::startUp();
            EXPECT_FALSE(data::runDirectory().has_value());
            EXPECT_EQ(bigOrder(0), refused());
        }
        data::unloadRoutine();
        data::startUp();
        ASSERT_EQ(data::runDirectory(), std::string_view(testsupport::runDir()));
        EXPECT_EQ(bigOrder(0), fullResult(1));
    }
}

}  // namespace
