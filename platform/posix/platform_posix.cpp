// Native side of the seam, for tests and tools on Linux. Paths use '\' as the
// Windows side does; they are turned into '/' here.
#include "platform/platform.h"
#include "platform/read_loop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace data::platform {

namespace {
std::string nativePath(const char* path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};
}  // namespace

void* allocate(std::size_t size) noexcept { return std::malloc(size ? size : 1); }

void deallocate(void* p) noexcept { std::free(p); }

namespace {
bool localTimeOf(const struct stat& st, LocalTime& out) {
    std::tm t;
    if (!localtime_r(&st.st_mtime, &t)) return false;
    out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    return true;
}
}  // namespace

bool lastWriteLocalTime(const char* path, LocalTime& out, std::uint64_t* size) {
    struct stat st;
    if (stat(nativePath(path).c_str(), &st) != 0 || !localTimeOf(st, out)) return false;
    // As on Windows, a directory has no size.
    if (size) *size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    return true;
}

SharedBytes readWholeFile(const char* path, std::optional<std::uint64_t> sizeHint, SharedBytes spare,
                          LocalTime* written) {
    if (!*path) return SharedBytes();
    Fd file{open(nativePath(path).c_str(), O_RDONLY)};
    if (file.fd < 0) return SharedBytes();
    struct stat opened;
    if (written && (fstat(file.fd, &opened) != 0 || !localTimeOf(opened, *written))) return SharedBytes();
    auto sizeNow = [&]() -> std::int64_t {
        struct stat st;
        return fstat(file.fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
    };
    const std::int64_t size = sizeHint ? static_cast<std::int64_t>(*sizeHint) : sizeNow();
    if (size < 0) return SharedBytes();
    auto readSome = [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
        return read(file.fd, at, count);  // a directory fails here, as on Windows
    };
    return readSized(static_cast<std::uint64_t>(size), readSome, sizeNow, std::move(spare));
}

std::optional<Text> executablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    // Given in the Windows form, so that the run directory is cut the same way.
    std::replace(buffer, buffer + n, '/', '\\');
    return Text::copyOf(std::string_view(buffer, static_cast<std::size_t>(n)));
}

// Natively the host's own code page, 936, is assumed.
bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

std::size_t textLength(const char* text) { return std::strlen(text); }

}  // namespace data::platform
