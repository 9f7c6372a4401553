// Native side of the seam, for tests and tools on Linux. Paths use '\' as the
// Windows side does; they are turned into '/' here.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <new>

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

bool lastWriteLocalTime(const std::string& path, LocalTime& out) {
    struct stat st;
    if (stat(nativePath(path).c_str(), &st) != 0) return false;
    std::tm t;
    if (!localtime_r(&st.st_mtime, &t)) return false;
    out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    return true;
}

Bytes readWholeFile(const std::string& path) {
    Bytes bytes;
    if (path.empty()) return bytes;
    Fd file{open(nativePath(path).c_str(), O_RDONLY)};
    if (file.fd < 0) return bytes;
    struct stat st;
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > INT_MAX)
        return bytes;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return Bytes();
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t chunk = read(file.fd, bytes.data() + got, bytes.size() - got);
        if (chunk < 0) return Bytes();
        if (chunk == 0) break;
        got += static_cast<std::size_t>(chunk);
    }
    bytes.resize(got);
    return bytes;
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
