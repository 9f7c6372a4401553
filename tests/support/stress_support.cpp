/*
 * Creates, rewrites, touches, replaces and deletes statistics files while other threads or
 * processes may have them open, calls an indicator on a prepared record, and samples the process's
 * handles, thread-local slots and memory. The file functions whose names begin with try return
 * false when the file is in use, so a caller can go on and try later; most other errors throw with
 * the Windows error code. File contents come from a seed and file times from a count of seconds,
 * so a test can work out what a reader should see.
 */
#include "tests/support/stress_support.h"

#include "tests/support/stat_file_builder.h"

#include <psapi.h>

#include <stdexcept>

namespace testsupport {

namespace {
// Owns the handle and closes it on every way out, a throw included. Do not copy one: both copies
// would close the same handle.
struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Reads the thread's last error, so call it straight after the call that failed. Access denied
// counts as a conflict because Windows also reports it for a file that is deleted but still held
// open.
bool sharingConflict() {
    const DWORD e = GetLastError();
    return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || e == ERROR_ACCESS_DENIED;
}

std::runtime_error failure(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + " (error " + std::to_string(GetLastError()) + ")");
}
}  // namespace

void makeDataTree() {
    for (const char* market : {testsupport::kSh, testsupport::kSz, testsupport::kB})
        testsupport::makeDirectories(testsupport::runDir() + "\\data\\" + market + "\\DAYSTAT");
}

Bytes seededStatBytes(const std::vector<std::uint16_t>& days, std::uint32_t seed) {
    // The seed alone fixes the sequence; seed 0 starts it at 1.
    std::uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    std::vector<testsupport::StatRecord> records;
    for (std::uint16_t day : days) {
        testsupport::StatRecord r;
        r.day = day;
        // The high bits are used because the low bits of such a generator repeat after a few
        // steps; a shift by 8 leaves the 24 bits the field holds.
        r.order1 = next() >> 8;
        r.order2 = next() >> 8;
        for (std::uint16_t& v : r.big) v = static_cast<std::uint16_t>(next() >> 16);
        r.unread = static_cast<std::uint64_t>(next()) << 32 | next();
        records.push_back(r);
    }
    // Puts the seed into the low four header bytes, so files differ by seed even without records:
    // seed 1 makes the first byte A4 instead of A5.
    return testsupport::statFileBytes(records, 0x0000A5A5A5A5A5A5ull ^ seed);
}

FILETIME secondsAfter2024(std::int64_t seconds) {
    // 2024-01-01 00:00 UTC in 100 ns units since 1601-01-01.
    const std::uint64_t t = 133485408000000000ull + static_cast<std::uint64_t>(seconds) * 10000000ull;
    // One second is 10,000,000 units, so 1 gives 133485408010000000. A negative count works too,
    // since the unsigned sum wraps back to the earlier time.
    FILETIME f;
    f.dwLowDateTime = static_cast<DWORD>(t);
    f.dwHighDateTime = static_cast<DWORD>(t >> 32);
    return f;
}

bool tryWriteFile(const std::string& path, const Bytes& bytes, FILETIME lastWrite) {
    // Share mode 0 keeps others from opening the file until it is closed, so none of them sees
    // half the bytes or new bytes under an old time.
    Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        if (sharingConflict()) return false;
        throw failure("cannot create", path);
    }
    DWORD written = 0;
    if (!WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw failure("cannot write", path);
    // Set after the write, which would otherwise move the time on, and before the handle closes.
    if (!SetFileTime(file.h, nullptr, nullptr, &lastWrite)) throw failure("cannot set the time of", path);
    return true;
}

bool tryTouchFile(const std::string& path, FILETIME lastWrite) {
    // Asks only to change attributes and shares everything, so it can succeed while readers hold
    // the file open.
    Handle file{CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return false;  // deleted, or in use
    return SetFileTime(file.h, nullptr, nullptr, &lastWrite) != 0;
}

bool tryDeleteFile(const std::string& path) {
    if (DeleteFileA(path.c_str())) return true;
    if (GetLastError() == ERROR_FILE_NOT_FOUND || sharingConflict()) return false;
    throw failure("cannot delete", path);
}

void writeSparseFile(const std::string& path, std::uint64_t size) {
    Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) throw failure("cannot create", path);
    DWORD ignored = 0;
    // The result is ignored on purpose: where sparse files are not supported, the file still gets
    // its size below, only without the saving in disk space.
    DeviceIoControl(file.h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(file.h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.h))
        throw failure("cannot size", path);
}

// Never overwrites the content in place. With serial 7 the old file moves to path.old7 and
// path.new then takes its name; between the two renames nothing exists under path. Neither rename
// may replace an existing file, so use a new serial each time and only one replacer per path.
bool tryReplaceFile(const std::string& path, const Bytes& bytes, FILETIME lastWrite, long serial) {
    const std::string fresh = path + ".new";
    const std::string aside = path + ".old" + std::to_string(serial);
    if (!tryWriteFile(fresh, bytes, lastWrite)) throw failure("cannot write the new file", fresh);
    if (!MoveFileExA(path.c_str(), aside.c_str(), 0)) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND || sharingConflict()) {
            DeleteFileA(fresh.c_str());
            return false;
        }
        throw failure("cannot move aside", path);
    }
    if (!MoveFileExA(fresh.c_str(), path.c_str(), 0)) throw failure("cannot rename in", fresh);
    // The new file is already in place here; the result tells only whether the old one could be
    // deleted.
    return tryDeleteFile(aside);
}

testsupport::CallOutcome call(hostkit::IndicatorFn fn, const Request& request, hostkit::HostMemory& memory) {
    // Reset before the record is built in it, so one memory must not serve two calls at once.
    memory.reset();
    hostkit::RecordBuilder b(memory);
    b.code = request.code;
    b.indexFlag = request.indexFlag;
    b.periodType = request.period;
    b.bars = request.bars;
    b.setParam(1, request.param1);
    b.setParam(2, request.param2);
    return testsupport::outcomeOf(b, fn);
}

std::uintptr_t lowestFreeHandle() {
    const HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // CreateEventA reports failure with null, not INVALID_HANDLE_VALUE.
    if (!probe) throw std::runtime_error("cannot create an event");
    CloseHandle(probe);
    // Already closed: a number to compare with another sample, not a handle to use.
    return reinterpret_cast<std::uintptr_t>(probe);
}

std::uint32_t lowestFreeTlsSlot() {
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) throw std::runtime_error("no thread-local storage slot left");
    TlsFree(slot);
    return slot;
}

std::size_t committedBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    // The memory committed by the whole process, the test's own included, so compare samples taken
    // at like moments.
    return counters.PagefileUsage;
}

}  // namespace testsupport
