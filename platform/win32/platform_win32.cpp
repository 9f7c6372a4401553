#include "platform/platform.h"
#include "platform/read_loop.h"

#include <windows.h>


namespace data::platform {

// One attribute query, where a directory search would open, read and close the
// directory: for a name without wildcards both give the same entry's time.
bool lastWriteLocalTime(const std::string& path, LocalTime& out, std::uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &found)) return false;
    FILETIME local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
        return false;
    out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    if (size) *size = static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    return true;
}

namespace {
struct FileHandle {
    HANDLE h;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
}  // namespace

Bytes readWholeFile(const std::string& path, std::uint64_t expectedSize) {
    if (path.empty()) return Bytes();
    FileHandle file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return Bytes();
    // No size query: under Wine it costs a round trip to the server, more than the read itself.
    return readToEnd(expectedSize, [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
        DWORD n = 0;
        return ReadFile(file.h, at, static_cast<DWORD>(count), &n, nullptr) ? static_cast<std::int64_t>(n) : -1;
    });
}

std::string executablePath() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n >= MAX_PATH) n = 0;
    return std::string(buffer, n);
}

std::uint32_t currentThreadId() { return GetCurrentThreadId(); }

}  // namespace data::platform
