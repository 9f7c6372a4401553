/*
 * Reads and writes whole files as bytes, turning failures into exceptions that name the path and
 * the system's reason. A write goes to a temporary file beside the target, which is closed and
 * then moved over it, so a failure before the move leaves the old target as it was.
 */
#include "tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hostkit {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Takes the error as a number because later calls, even the cleanup ones, may change errno.
std::runtime_error fileError(const char* what, const std::string& path, int error) {
    return std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(error));
}

unsigned long processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Replaces target with source; false with errno set when it cannot.
bool replaceFile(const std::string& source, const std::string& target) {
#ifdef _WIN32
    if (MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    // Callers report through errno, so the Windows error is mapped to it; causes not listed become
    // EIO.
    errno = error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
    return false;
#else
    return std::rename(source.c_str(), target.c_str()) == 0;
#endif
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) throw fileError("cannot open", path, errno);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means the end or an error; ferror tells which. A file of exactly 65536
        // bytes takes a second read, which gets 0.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(f.get())) throw fileError("cannot read", path, errno);
    return bytes;
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // In the target's own directory, so the move stays on one file system; the process id keeps
    // two processes apart.
    const std::string temp = path + "." + std::to_string(processId()) + ".partial";
    {
        File f(std::fopen(temp.c_str(), "wb"));
        if (!f) throw fileError("cannot write", path, errno);
        const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size()) &&
                             std::fflush(f.get()) == 0;
        const int error = errno;
        if (!written) {
            f.reset();
            std::remove(temp.c_str());
            throw fileError("cannot write", path, error);
        }
        // Buffered data may fail only at closing, so the result counts. release() keeps File from
        // closing it a second time.
        if (std::fclose(f.release()) != 0) {
            const int closeError = errno;
            std::remove(temp.c_str());
            throw fileError("cannot write", path, closeError);
        }
    }
    if (!replaceFile(temp, path)) {
        const int error = errno;
        std::remove(temp.c_str());
        throw fileError("cannot write", path, error);
    }
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace hostkit
