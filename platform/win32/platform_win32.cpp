#include "platform/mutex.h"
#include "platform/platform.h"
#include "platform/read_loop.h"
#include "platform/win32/nt_path.h"
#include "platform/win32/system_calls.h"

#include <windows.h>

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace data::platform {

void* allocate(std::size_t size) noexcept { return std::malloc(size ? size : 1); }

void deallocate(void* p) noexcept { std::free(p); }

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");

void Mutex::lock() noexcept { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwLock_)); }

void Mutex::unlock() noexcept { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srwLock_)); }

namespace {

bool localTimeOf(const FILETIME& written, LocalTime& out) {
    FILETIME local;
    SYSTEMTIME t;
    if (!systemCalls.fileTimeToLocalFileTime(&written, &local) || !systemCalls.fileTimeToSystemTime(&local, &t))
        return false;
    out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return true;
}

}  // namespace

bool lastWriteLocalTime(const char* path, LocalTime& out, std::uint64_t* size) {
    FILETIME written;
    std::uint64_t bytes = 0;
    if (!systemCalls.lookUpAttributes(path, written, bytes) || !localTimeOf(written, out)) return false;
    if (size) *size = bytes;
    return true;
}

namespace {
struct FileHandle {
    HANDLE h;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) systemCalls.closeHandle(h);
    }
};
}  // namespace

SharedBytes readWholeFile(const char* path, std::optional<std::uint64_t> sizeHint, SharedBytes spare,
                          LocalTime* written) {
    if (!*path) return SharedBytes();
    // Delete sharing lets an updater delete the file, or move it aside and
    // rename a new one in, while a call reads the old bytes through this handle;
    // no write sharing, so a writer cannot change them half-way.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_DELETE;
    // A path too long for the ANSI functions is taken as it is, in the long form.
    FileHandle file{INVALID_HANDLE_VALUE};
    if (std::strlen(path) < MAX_PATH) {
        file.h = systemCalls.createFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        const NtPath longForm(path, NtPath::kLongWin32);
        if (!longForm.chars()) return SharedBytes();
        file.h = systemCalls.createFileW(longForm.chars(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file.h == INVALID_HANDLE_VALUE) return SharedBytes();
    // Under Wine the time from the open file costs far less than a lookup by
    // name: the read needs the file's descriptor anyway.
    FILETIME lastWrite;
    if (written && (!systemCalls.getFileTime(file.h, nullptr, nullptr, &lastWrite) || !localTimeOf(lastWrite, *written)))
        return SharedBytes();
    auto sizeNow = [&]() -> std::int64_t {
        LARGE_INTEGER s;
        return systemCalls.getFileSizeEx(file.h, &s) ? s.QuadPart : -1;
    };
    // The hint where there is one: under Wine a size query costs a round trip
    // to the server or a system call.
    const std::int64_t size = sizeHint ? static_cast<std::int64_t>(*sizeHint) : sizeNow();
    if (size < 0) return SharedBytes();
    auto read = [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
        DWORD n = 0;
        return systemCalls.readFile(file.h, at, static_cast<DWORD>(count), &n, nullptr) ? static_cast<std::int64_t>(n) : -1;
    };
    return readSized(static_cast<std::uint64_t>(size), read, sizeNow, std::move(spare));
}

std::optional<Text> executablePath() {
    // The name is cut to the buffer when it does not fit: grow until it fits,
    // up to the longest path the system has.
    for (DWORD capacity = MAX_PATH;; capacity *= 2) {
        char* buffer = static_cast<char*>(allocate(capacity));
        if (!buffer) return std::nullopt;
        SetLastError(ERROR_SUCCESS);
        const DWORD n = systemCalls.getModuleFileNameA(nullptr, buffer, capacity);
        const bool cut = n >= capacity || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
        std::optional<Text> path;
        if (n > 0 && !cut) path = Text::copyOf(std::string_view(buffer, n));
        deallocate(buffer);
        if (n == 0 || !cut) return path;
        if (capacity >= 0x10000) return std::nullopt;
    }
}

bool isLeadByte(unsigned char c) { return systemCalls.isDBCSLeadByte(c) != 0; }

std::uint32_t currentThreadId() { return GetCurrentThreadId(); }

// Sixteen bytes at a time from the aligned block that holds the first byte:
// an aligned block never crosses a page, so no load reaches memory that the
// text's own bytes do not share a page with. Integer instructions only.
std::size_t textLength(const char* text) {
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    const char* block = reinterpret_cast<const char*>(start & ~static_cast<std::uintptr_t>(15));
    const __m128i zero = _mm_setzero_si128();
    unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(
                       _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero))) >>
                   (start & 15);
    if (nul) return static_cast<std::size_t>(__builtin_ctz(nul));
    for (;;) {
        block += 16;
        nul = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
        if (nul) return static_cast<std::size_t>(block - text) + static_cast<std::size_t>(__builtin_ctz(nul));
    }
}

}  // namespace data::platform
