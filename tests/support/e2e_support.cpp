#include "tests/support/e2e_support.h"

#include "tests/support/stat_file_builder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace testsupport {

const std::string& runDir() {
    // Cut in UTF-16, where a backslash is always a separator, then given in the
    // ANSI code page, as the plug-in sees it; any length.
    static const std::string dir = [] {
        std::wstring path(32768, L'\0');
        path.resize(GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size())));
        path.resize(path.find_last_of(L'\\'));
        const int n = WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                          nullptr, nullptr);
        std::string ansi(static_cast<std::size_t>(n), '\0');
        BOOL lossy = FALSE;
        WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &ansi[0], n, nullptr, &lossy);
        if (lossy) throw std::runtime_error("the program's folder has no name in the ANSI code page");
        return ansi;
    }();
    return dir;
}

std::string dllPath() { return runDir() + "\\DATA.dll"; }

hostkit::DataDll& dll() {
    // LoadLibraryA takes no path of MAX_PATH or more: by name, the loader looks
    // in the program's folder first.
    static hostkit::DataDll loaded(dllPath().size() < MAX_PATH ? dllPath() : "DATA.dll");
    return loaded;
}

std::string statPath(const char* market, const std::string& fileCode) {
    return runDir() + "\\data\\" + market + "\\DAYSTAT\\" + fileCode + ".DAT";
}

namespace {
std::string errorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + " (error " + std::to_string(GetLastError()) + ")";
}

std::uint64_t asInteger(FILETIME t) {
    return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

FILETIME asFileTime(std::uint64_t v) {
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
}  // namespace

testsupport::StatRecord distinctRecord(std::uint16_t day, std::uint32_t seed) {
    testsupport::StatRecord r;
    r.day = day;
    std::uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    r.order1 = next() & 0xFFFFFF;
    r.order2 = next() & 0xFFFFFF;
    for (std::uint16_t& v : r.big) v = static_cast<std::uint16_t>(next());
    return r;
}

Bytes statBytes(const std::vector<testsupport::StatRecord>& records) {
    static std::uint64_t made = 0;
    return statBytes(records, 0x5A5A000000000000ull + ++made);
}

Bytes statBytes(const std::vector<testsupport::StatRecord>& records, std::uint64_t header) {
    std::vector<testsupport::StatRecord> file = records;
    for (testsupport::StatRecord& r : file) r.unread = 0xC3C3C3C3C3C3C3C3ull ^ r.day;
    return testsupport::statFileBytes(file, header);
}

namespace {
// The path for the wide file functions: in the long form where it is too long
// for the ANSI ones, so that a program in a deep folder can make its tree.
std::wstring widePath(const std::string& path) {
    const int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], n);
    return path.size() >= MAX_PATH ? L"\\\\?\\" + wide : wide;
}
}  // namespace

void makeDirectories(const std::string& dir) {
    // Below the run directory, which exists and may hold a double-byte
    // character whose second byte is a backslash.
    const std::size_t from = dir.rfind(runDir(), 0) == 0 ? runDir().size() : 3;
    for (std::size_t at = dir.find('\\', from); ; at = dir.find('\\', at + 1)) {
        const std::string part = dir.substr(0, at);
        if (!CreateDirectoryW(widePath(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error(errorText("cannot create", part));
        if (at == std::string::npos) return;
    }
}

namespace {
void writeBytes(const std::string& path, const Bytes& bytes) {
    makeDirectories(path.substr(0, path.find_last_of('\\')));
    Handle file{
        CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) throw std::runtime_error(errorText("cannot create", path));
    DWORD written = 0;
    if (!bytes.empty() && (!WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
                           written != bytes.size()))
        throw std::runtime_error(errorText("cannot write", path));
}

}  // namespace

void writeFile(const std::string& path, const Bytes& bytes) {
    static std::int64_t writes = 0;
    writeFile(path, bytes, plus(fileTime(2024, 1, 1, 0, 0, 0), ++writes * 10000000));
}

void writeFile(const std::string& path, const Bytes& bytes, FILETIME lastWrite) {
    writeBytes(path, bytes);
    setLastWrite(path, lastWrite);
}

void removeFile(const std::string& path) {
    if (DeleteFileW(widePath(path).c_str())) return;
    const DWORD e = GetLastError();
    // Nothing there, not even its directory, is as good as deleted.
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND)
        throw std::runtime_error(errorText("cannot delete", path));
}

FILETIME fileTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    FILETIME t;
    if (!SystemTimeToFileTime(&st, &t)) throw std::runtime_error("bad calendar time");
    return t;
}

FILETIME plus(FILETIME t, std::int64_t hundredNs) {
    return asFileTime(asInteger(t) + static_cast<std::uint64_t>(hundredNs));
}

void setLastWrite(const std::string& path, FILETIME t) {
    Handle file{CreateFileW(widePath(path).c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) throw std::runtime_error(errorText("cannot open", path));
    FILETIME back;
    if (!SetFileTime(file.h, nullptr, nullptr, &t) || !GetFileTime(file.h, nullptr, nullptr, &back))
        throw std::runtime_error(errorText("cannot set the time of", path));
    if (asInteger(back) != asInteger(t)) throw std::runtime_error("the file system rounds last-write times: " + path);
}

std::vector<hostkit::Bar> barsOn(std::initializer_list<std::int32_t> days) {
    return barsOn(std::vector<std::int32_t>(days));
}

std::vector<hostkit::Bar> barsOn(const std::vector<std::int32_t>& days) {
    std::vector<hostkit::Bar> bars;
    for (std::int32_t d : days) {
        hostkit::Bar b;
        // Late in the day, so a day number rounded instead of truncated shows.
        const std::int64_t t = std::int64_t{d} * 86400 + (d >= 0 ? 86399 - 600 : -(86399 - 600));
        if (t < INT32_MIN || t > INT32_MAX) throw std::range_error("a bar time holds 32 bits");
        b.time = static_cast<std::int32_t>(t);
        b.first = bits(1.0f);
        bars.push_back(b);
    }
    return bars;
}

::testing::Message& operator<<(::testing::Message& m, const FpuState& s) {
    char text[48];
    std::snprintf(text, sizeof text, "x87 control %04x, MXCSR %04lx", s.x87, static_cast<unsigned long>(s.mxcsr));
    return m << text;
}

::testing::AssertionResult cleanCall(const hostkit::FpuCallState& s) {
    char text[200];
    if (s.stackDelta != 0) {
        std::snprintf(text, sizeof text, "the stack pointer moved by %ld bytes", static_cast<long>(s.stackDelta));
        return ::testing::AssertionFailure() << text;
    }
    if (s.x87ControlOut != s.x87ControlIn || (s.mxcsrOut & ~0x3Fu) != (s.mxcsrIn & ~0x3Fu)) {
        std::snprintf(text, sizeof text, "control words changed: x87 %04x -> %04x, MXCSR %08lx -> %08lx",
                      s.x87ControlIn, s.x87ControlOut, static_cast<unsigned long>(s.mxcsrIn),
                      static_cast<unsigned long>(s.mxcsrOut));
        return ::testing::AssertionFailure() << text;
    }
    // Bit 6 is the x87 stack fault: something left on, or popped off, the register stack.
    if ((s.x87StatusOut & 0x7F) != 0 || (s.mxcsrOut & 0x3F) != 0) {
        std::snprintf(text, sizeof text, "exception flags raised: x87 status %04x, MXCSR %08lx", s.x87StatusOut,
                      static_cast<unsigned long>(s.mxcsrOut));
        return ::testing::AssertionFailure() << text;
    }
    return ::testing::AssertionSuccess();
}

Checked callIndicator(hostkit::IndicatorFn fn, const void* record, std::uint16_t x87, std::uint32_t mxcsr) {
    Checked c{};
    c.fpu.x87ControlIn = x87;
    c.fpu.mxcsrIn = mxcsr;
    c.result = static_cast<std::int32_t>(
        hostkit::callChecked(reinterpret_cast<const void*>(fn), {hostkit::argOf(record)}, c.fpu));
    EXPECT_TRUE(cleanCall(c.fpu));
    return c;
}

const char* callText(const char* source, const char* begin, const char* end, const char* slot, std::uint16_t x87,
                     std::uint32_t mxcsr) {
    return callTextOf(dll().textBetween, source, begin, end, slot, x87, mxcsr);
}

const char* callTextOf(hostkit::TextFn fn, const char* source, const char* begin, const char* end, const char* slot,
                       std::uint16_t x87, std::uint32_t mxcsr) {
    hostkit::FpuCallState fpu{};
    fpu.x87ControlIn = x87;
    fpu.mxcsrIn = mxcsr;
    const std::uint32_t result =
        hostkit::callChecked(reinterpret_cast<const void*>(fn),
                             {hostkit::argOf(source), hostkit::argOf(begin), hostkit::argOf(end), hostkit::argOf(slot)},
                             fpu);
    EXPECT_TRUE(cleanCall(fpu));
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(result));
}

::testing::AssertionResult slotsAre(const hostkit::RecordBuilder& record, const Slots& expected) {
    const Slots got = record.results();
    auto failure = ::testing::AssertionFailure();
    bool ok = record.guardsIntact();
    if (!ok) failure << "a guard word next to the result slots was overwritten; ";
    if (got.size() != expected.size()) return failure << got.size() << " slots, expected " << expected.size();
    char text[80];
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == expected[i]) continue;
        ok = false;
        std::snprintf(text, sizeof text, "slot %u: %08lx, expected %08lx; ", static_cast<unsigned>(i),
                      static_cast<unsigned long>(got[i]), static_cast<unsigned long>(expected[i]));
        failure << text;
    }
    return ok ? ::testing::AssertionSuccess() : failure;
}

DailyRequest::DailyRequest(const std::string& code, std::vector<std::int32_t> days, bool index) {
    record.code = code;
    record.indexFlag = index ? 1 : 0;
    record.periodType = data::kDailyPeriod;
    record.bars = barsOn(days);
}

std::uint64_t heapBytesInUse() {
    HANDLE heaps[512];
    const DWORD n = GetProcessHeaps(512, heaps);
    std::uint64_t total = 0;
    for (DWORD i = 0; i < n && i < 512; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY e{};
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

std::int32_t bigOrder(DailyRequest& request, std::uint16_t x87, std::uint32_t mxcsr) {
    return callIndicator(dll().bigOrder, request.build(), x87, mxcsr).result;
}

std::int32_t order(DailyRequest& request, std::uint16_t x87, std::uint32_t mxcsr) {
    return callIndicator(dll().order, request.build(), x87, mxcsr).result;
}

}  // namespace testsupport
