#include "tools/common/tool_files.h"

#include "tools/common/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toolcommon {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::runtime_error fileError(const char* what, const std::string& path, int error) {
    return std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(error));
}

// Replaces target with source; false with errno set when it cannot.
bool replaceFile(const std::string& source, const std::string& target) {
#ifdef _WIN32
    if (MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    errno = error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
    return false;
#else
    return std::rename(source.c_str(), target.c_str()) == 0;
#endif
}

std::vector<std::uint8_t> readStream(std::FILE* f, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) break;
    }
    if (std::ferror(f)) throw fileError("cannot read", name, errno);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
#ifdef _WIN32
    // Straight to the system, one read where the file fits the buffer: a
    // screen reads thousands of files, and under Wine every call of the C
    // runtime's own is more trips to the server.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw fileError("cannot open", path,
                        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                        : error == ERROR_ACCESS_DENIED                                ? EACCES
                                                                                      : EIO);
    }
    std::vector<std::uint8_t> bytes;
    static thread_local std::unique_ptr<std::uint8_t[]> buffer;
    static thread_local DWORD capacity = 0;
    for (;;) {
        if (!buffer) {
            capacity = capacity ? capacity * 2 : 1u << 20;
            buffer.reset(new std::uint8_t[capacity]);
        }
        DWORD got = 0;
        if (!ReadFile(h, buffer.get(), capacity, &got, nullptr)) {
            CloseHandle(h);
            throw fileError("cannot read", path, EIO);
        }
        bytes.insert(bytes.end(), buffer.get(), buffer.get() + got);
        // A short read is the end of a disk file.
        if (got < capacity) break;
    }
    CloseHandle(h);
    return bytes;
#else
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) throw fileError("cannot open", path, errno);
    return readStream(f.get(), path);
#endif
}

std::vector<std::uint8_t> readInput(const std::string& path) {
    if (path != "-") return readFileBytes(path);
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return readStream(stdin, "standard input");
}

void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (path != "-") return writeFileAtomically(path, bytes);
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) || std::fflush(stdout) != 0)
        throw fileError("cannot write", "standard output", errno);
}

void writeOutput(const std::string& path, const std::string& text) {
    writeOutput(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<DirEntry> listDirectory(const std::string& path) {
    std::vector<DirEntry> entries;
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + path + ": no such directory");
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(h, &found));
    FindClose(h);
#else
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), &closedir);
    if (!dir) throw fileError("cannot list", path, errno);
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat s;
        const bool isDir = stat((path + "/" + name).c_str(), &s) == 0 && S_ISDIR(s.st_mode);
        entries.push_back({name, isDir});
    }
#endif
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

unsigned long processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::optional<std::string> subdirectoryNamed(const std::string& dir, const std::string& name) {
    for (const DirEntry& e : listDirectory(dir))
        if (e.directory && sameName(e.name, name)) return e.name;
    return std::nullopt;
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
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

}  // namespace toolcommon
