#include "platform/mutex.h"
#include "platform/platform.h"
#include "platform/read_loop.h"

#include <windows.h>

#include <cstdlib>

namespace data::platform {

void* allocate(std::size_t size) noexcept { return std::malloc(size ? size : 1); }

void deallocate(void* p) noexcept { std::free(p); }

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");

void Mutex::lock() noexcept { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwLock_)); }

void Mutex::unlock() noexcept { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwLock_)); }

// One attribute query, where a directory search would open, read and close the
// directory: for a name without wildcards both give the same entry's time.
bool lastWriteLocalTime(const char* path, LocalTime& out, std::uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &found)) return false;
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

SharedBytes readWholeFile(const char* path, std::optional<std::uint64_t> knownSize) {
    if (!*path) return SharedBytes();
    // Delete sharing lets an updater delete the file, or move it aside and
    // rename a new one in, while a call reads the old bytes through this handle;
    // no write sharing, so a writer cannot change them half-way.
    FileHandle file{CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return SharedBytes();
    // The lookup's size where there is one: under Wine a size query costs a
    // round trip to the server, more than the read itself.
    std::uint64_t size = 0;
    if (knownSize) {
        size = *knownSize;
    } else {
        LARGE_INTEGER s;
        if (!GetFileSizeEx(file.h, &s) || s.QuadPart < 0) return SharedBytes();
        size = static_cast<std::uint64_t>(s.QuadPart);
    }
    return readSized(size, [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
        DWORD n = 0;
        return ReadFile(file.h, at, static_cast<DWORD>(count), &n, nullptr) ? static_cast<std::int64_t>(n) : -1;
    });
}

std::optional<Text> executablePath() {
    // The name is cut to the buffer when it does not fit: grow until it fits,
    // up to the longest path the system has.
    for (DWORD capacity = MAX_PATH;; capacity *= 2) {
        char* buffer = static_cast<char*>(allocate(capacity));
        if (!buffer) return std::nullopt;
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetModuleFileNameA(nullptr, buffer, capacity);
        const bool cut = n >= capacity || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
        std::optional<Text> path;
        if (n > 0 && !cut) path = Text::copyOf(std::string_view(buffer, n));
        deallocate(buffer);
        if (n == 0 || !cut) return path;
        if (capacity >= 0x10000) return std::nullopt;
    }
}

bool isLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

std::uint32_t currentThreadId() { return GetCurrentThreadId(); }

}  // namespace data::platform
