#include "platform/platform.h"

#include <windows.h>

#include <new>

namespace data::platform {

// One attribute query, where a directory search would open, read and close the
// directory: for a name without wildcards both give the same entry's time.
bool lastWriteLocalTime(const std::string& path, LocalTime& out) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &found)) return false;
    FILETIME local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
        return false;
    out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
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

Bytes readWholeFile(const std::string& path) {
    Bytes bytes;
    if (path.empty()) return bytes;
    FileHandle file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.h, &size) || size.QuadPart <= 0) return bytes;
    // A 32-bit process cannot hold more than this; such a file reads as unreadable.
    if (static_cast<unsigned long long>(size.QuadPart) > 0x7FFFFFFFull) return bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return Bytes();
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD chunk = 0;
        if (!ReadFile(file.h, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &chunk, nullptr))
            return Bytes();
        if (chunk == 0) break;
        got += chunk;
    }
    bytes.resize(got);
    return bytes;
}

std::string executablePath() {
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n >= MAX_PATH) n = 0;
    return std::string(buffer, n);
}

std::uint32_t currentThreadId() { return GetCurrentThreadId(); }

}  // namespace data::platform
