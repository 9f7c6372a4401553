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
#include <ctime>

namespace data::platform {

namespace {
std::string nativePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};
}  // namespace

bool lastWriteLocalTime(const std::string& path, LocalTime& out, std::uint64_t* size) {
    struct stat st;
    if (stat(nativePath(path).c_str(), &st) != 0) return false;
    std::tm t;
    if (!localtime_r(&st.st_mtime, &t)) return false;
    out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

Bytes readWholeFile(const std::string& path, std::uint64_t expectedSize) {
    if (path.empty()) return Bytes();
    Fd file{open(nativePath(path).c_str(), O_RDONLY)};
    if (file.fd < 0) return Bytes();
    return readToEnd(expectedSize, [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
        return read(file.fd, at, count);  // a directory fails here, as on Windows
    });
}

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0) return std::string();
    // Given in the Windows form, so that the run directory is cut the same way.
    std::string path(buffer, static_cast<std::size_t>(n));
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

}  // namespace data::platform
