/*
 * Moves whole files between memory and the disk or the standard streams, with a Windows and a
 * POSIX branch where the systems differ. Writes to a named path all end in writeFileAtomically,
 * which fills a temporary file and has replaceFile put it in place. errnoOf maps Windows error
 * codes to errno values so that fileError can word the failures of both systems alike. An error
 * code has to be saved before any cleanup, since the next system call may overwrite it. On Windows
 * each thread keeps its read buffer from one call to the next.
 */
#include "tools/common/tool_files.h"

#include "tools/common/ascii_case.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include "tools/common/win_unicode.h"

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

// unique_ptr doesn't call this for a null pointer, so a failed open is harmless. The result of
// fclose is lost here, which is why writeFileAtomically closes its file by hand.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::runtime_error fileError(const char* what, const std::string& path, int error) {
    return std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(error));
}

std::runtime_error folderError(const std::string& path) {
    return std::runtime_error(path + " is a folder, not a file");
}

#ifdef _WIN32
// Codes not listed become EIO, so their message speaks only of an input/output error.
int errnoOf(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
           : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES
           : error == ERROR_ALREADY_EXISTS                                     ? EEXIST
                                                                              : EIO;
}

std::FILE* openFile(const std::string& path, const wchar_t* mode) { return _wfopen(wideOf(path).c_str(), mode); }
#else
std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
#endif

// Replaces target with source; false with errno set when it cannot.
bool replaceFile(const std::string& source, const std::string& target) {
#ifdef _WIN32
    // Without the flag the move would fail when target exists; rename on POSIX replaces it anyway.
    if (MoveFileExW(wideOf(source).c_str(), wideOf(target).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = errnoOf(GetLastError());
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
        // fread gives less than it was asked for only at the end or on an error, and ferror below
        // tells the two apart. A file of exactly 65536 bytes takes a second read that gets 0.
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
    const std::wstring name = wideOf(path);
    // The three sharing flags let the open succeed while another process has the file open for
    // writing or deletion.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Saved first, because the query for the attributes can replace the last error. That query
        // is needed since opening a folder this way fails with a code that doesn't say it is one.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) throw folderError(path);
        throw fileError("cannot open", path, errnoOf(error));
    }
    std::vector<std::uint8_t> bytes;
    static thread_local std::unique_ptr<std::uint8_t[]> buffer;
    static thread_local DWORD capacity = 0;
    for (;;) {
        // The buffer is made at a thread's first read, with 1048576 bytes, and then reused by its
        // later reads. A file of exactly that size fills it and needs a second read, which gets 0
        // bytes.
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
    struct stat s;
    // fopen can succeed on a folder and only the read would then fail, so the open descriptor is
    // checked for a clearer message.
    if (fstat(fileno(f.get()), &s) == 0 && S_ISDIR(s.st_mode)) throw folderError(path);
    return readStream(f.get(), path);
#endif
}

std::vector<std::uint8_t> readInput(const std::string& path) {
    if (path != "-") return readFileBytes(path);
#ifdef _WIN32
    // In text mode the C runtime would turn CR LF into LF and take Ctrl-Z for the end of the
    // input.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return readStream(stdin, "standard input");
}

// Call it straight after the failed write: it judges by errno and, on Windows, the last error,
// which later calls may change.
bool outputClosed() {
#ifdef _WIN32
    const DWORD error = GetLastError();
    const int cause = errno;
    if (cause == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return true;
    // Under Wine a write into a pipe whose reader has gone reports nothing
    // written and no error of its own, which the C runtime calls EINVAL.
    return cause == EINVAL && GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE;
#else
    return errno == EPIPE;
#endif
}

int closedOutputStatus() {
#ifdef _WIN32
    return 0;
#else
    // SIGPIPE was ignored, or the write would have ended the process already.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    return 128 + SIGPIPE;
#endif
}

void flushStandardOutput() {
    // fflush can succeed on an empty buffer although an earlier write failed; the stream's error
    // flag still remembers that failure.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    if (outputClosed()) throw OutputClosed{};
    throw fileError("cannot write", "standard output", errno);
}

void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (path != "-") return writeFileAtomically(path, bytes);
    // The count needs no check here, as a failed write sets the error flag that
    // flushStandardOutput looks at.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    flushStandardOutput();
}

void writeOutput(const std::string& path, const std::string& text) {
    writeOutput(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Whatever can't be queried counts as Missing, and whatever exists without being a folder counts
// as File, devices included. On POSIX, stat follows links, so a link to a folder is a Folder.
PathKind pathKind(const std::string& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::Folder : PathKind::File;
#else
    struct stat s;
    if (stat(path.c_str(), &s) != 0) return PathKind::Missing;
    return S_ISDIR(s.st_mode) ? PathKind::Folder : PathKind::File;
#endif
}

bool sameFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
    struct Identity {
        // Stays false when neither query answers, so that two paths without an identity don't
        // match through their zeroed ids.
        bool known = false;
        std::uint64_t volume = 0;
        std::uint8_t id[16] = {};
    };
    const auto identify = [](HANDLE h) {
        Identity id;
        if (h == INVALID_HANDLE_VALUE) return id;
        BY_HANDLE_FILE_INFORMATION info;
        FILE_ID_INFO ex;
        if (GetFileInformationByHandle(h, &info)) {
            const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
            // Spreads the 64-bit index low byte first, so 0x0102 gives id[0] = 2 and id[1] = 1.
            // The upper eight bytes stay 0, which lets the whole array be compared with a 16-byte
            // id from the other query.
            for (int k = 0; k < 8; ++k) id.id[k] = static_cast<std::uint8_t>(index >> (8 * k));
            id.volume = info.dwVolumeSerialNumber;
            id.known = true;
        } else if (GetFileInformationByHandleEx(h, FileIdInfo, &ex, sizeof ex)) {
            // A standard handle that Wine made from a Unix descriptor answers
            // only this, with its volume left 0.
            std::memcpy(id.id, ex.FileId.Identifier, sizeof id.id);
            id.volume = ex.VolumeSerialNumber;
            id.known = true;
        }
        return id;
    };
    const auto identityOf = [&](const std::string& path) {
        // The standard handle belongs to the process and is left open, unlike the one opened
        // below.
        if (path == "-") return identify(GetStdHandle(STD_INPUT_HANDLE));
        // Access 0 asks for the file's attributes only, not its content, and the backup flag is
        // what allows a folder to be opened.
        HANDLE h = CreateFileW(wideOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const Identity id = identify(h);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        return id;
    };
    const Identity x = identityOf(a), y = identityOf(b);
    // A volume of 0 means unknown here and matches any other; the ids must be equal in every case.
    return x.known && y.known && std::memcmp(x.id, y.id, sizeof x.id) == 0 &&
           (x.volume == y.volume || x.volume == 0 || y.volume == 0);
#else
    struct stat x, y;
    const bool known = (a == "-" ? fstat(0, &x) : stat(a.c_str(), &x)) == 0 && (b == "-" ? fstat(0, &y) : stat(b.c_str(), &y)) == 0;
    // Inode numbers repeat between file systems, so the device has to match too.
    return known && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // An empty dir gives the name alone, which stays relative instead of moving to the root.
    // "data/" gets no second separator, and '/' counts as one on Windows as well.
    if (dir.empty() || dir.back() == '/' || dir.back() == kPathSeparator) return dir + name;
    return dir + kPathSeparator + name;
}

std::string keepCopy(const std::function<std::string(const std::string& tag)>& pathFor,
                     const std::vector<std::uint8_t>& bytes) {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    // The stamp is taken once and only the number changes, so pathFor must work the tag into its
    // path: if it gave the same existing path each time, the loop wouldn't end.
    for (int n = 1;; ++n) {
        const std::string path = pathFor(n == 1 ? stamp : std::string(stamp) + "-" + std::to_string(n));
        if (pathKind(path) != PathKind::Missing) continue;
        writeFileAtomically(path, bytes);
        return path;
    }
}

// Makes the last folder of the path only, so its parent must exist. On failure errno holds the
// reason; on POSIX the process's umask narrows the mode 0777.
bool makeFolder(const std::string& path) {
#ifdef _WIN32
    if (CreateDirectoryW(wideOf(path).c_str(), nullptr)) return true;
    errno = errnoOf(GetLastError());
    return false;
#else
    return mkdir(path.c_str(), 0777) == 0;
#endif
}

void removeFile(const std::string& path) {
#ifdef _WIN32
    DeleteFileW(wideOf(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

std::vector<DirEntry> listDirectory(const std::string& path) {
    std::vector<DirEntry> entries;
#ifdef _WIN32
    WIN32_FIND_DATAW found;
    // The "*" asks for what is in the folder rather than for the folder itself. This call already
    // yields the first entry, hence the do loop.
    HANDLE h = FindFirstFileW(wideOf(joinPath(path, "*")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + path + ": no such directory");
    do {
        const std::string name = utf8Of(found.cFileName);
        if (name != "." && name != "..") entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(h, &found));
    FindClose(h);
#else
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), &closedir);
    if (!dir) throw fileError("cannot list", path, errno);
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat s;
        // stat follows links, so a link to a folder counts as a directory, while a link that leads
        // nowhere is still listed, as no directory.
        const bool isDir = stat((path + "/" + name).c_str(), &s) == 0 && S_ISDIR(s.st_mode);
        entries.push_back({name, isDir});
    }
#endif
    // The systems promise no common order; comparing bytes gives one that doesn't depend on the
    // locale, with capitals before small letters.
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
    // The list is sorted, so where both "SH" and "sh" exist the first, "SH", is taken. A dir that
    // can't be listed throws rather than giving nothing.
    for (const DirEntry& e : listDirectory(dir))
        if (e.directory && sameName(e.name, name)) return e.name;
    return std::nullopt;
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (pathKind(path) == PathKind::Folder) throw folderError(path);
    // Beside the target the file is on the same file system, as rename needs, and the process id
    // keeps processes apart: "a.dat" in process 41 gives "a.dat.41.partial".
    const std::string temp = path + "." + std::to_string(processId()) + ".partial";
    {
#ifdef _WIN32
        File f(openFile(temp, L"wb"));
#else
        File f(openFile(temp, "wb"));
#endif
        if (!f) throw fileError("cannot write", path, errno);
        // An empty vector may have a null data pointer, so fwrite is skipped for it. The flush
        // brings out errors, such as a full disk, that buffering would hide until later.
        const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size()) &&
                             std::fflush(f.get()) == 0;
        const int error = errno;
        if (!written) {
            // Closed before it is deleted, because Windows doesn't delete a file held open without
            // delete sharing.
            f.reset();
            removeFile(temp);
            throw fileError("cannot write", path, error);
        }
        // release gives up ownership first, or FileCloser would close the file a second time. A
        // failed close may mean lost data, so path is then left as it was.
        if (std::fclose(f.release()) != 0) {
            const int closeError = errno;
            removeFile(temp);
            throw fileError("cannot write", path, closeError);
        }
    }
    // The block above has ended with the file closed, which Windows needs before the move. Until
    // this call succeeds, path still has its old content.
    if (!replaceFile(temp, path)) {
        const int error = errno;
        removeFile(temp);
        throw fileError("cannot write", path, error);
    }
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace toolcommon
