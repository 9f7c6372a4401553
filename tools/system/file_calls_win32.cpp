// The seam's Win32 side.
#include "tools/system/file_calls.h"

#include "tools/common/win_unicode.h"

#include <windows.h>
#include <bcrypt.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace toolsystem {

namespace {

HANDLE handleOf(Handle h) { return reinterpret_cast<HANDLE>(h); }

// SysError 0 means success, so a failure without a code becomes ERROR_GEN_FAILURE. Call it before
// another Windows call replaces the last error.
SysError lastError() {
    const DWORD e = GetLastError();
    return e ? static_cast<SysError>(e) : ERROR_GEN_FAILURE;
}

// Every handle of the tools lets others read, write, rename and delete the
// file, as the plug-in's readers expect of a file that may be replaced.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

SysError opened(HANDLE h, Handle& out) {
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null. out is then left as it
    // was.
    if (h == INVALID_HANDLE_VALUE) return lastError();
    out = reinterpret_cast<Handle>(h);
    return 0;
}

SysError openRead(const std::string& path, Handle& out) {
    // Without FILE_FLAG_BACKUP_SEMANTICS this cannot open a folder; pathInfo passes that flag for
    // its own handle.
    return opened(CreateFileW(toolcommon::wideOf(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr), out);
}

SysError openUpdate(const std::string& path, Handle& out) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so nothing is written through it into its
    // target.
    return opened(CreateFileW(toolcommon::wideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                  out);
}

SysError createNew(const std::string& path, Handle& out) {
    // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, which alreadyExists
    // recognises.
    return opened(CreateFileW(toolcommon::wideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  out);
}

// Makes one read, which may bring less than want, so a caller that needs it all must loop. A got
// of 0 for a want above 0 is the end.
SysError readSome(Handle h, void* into, std::size_t want, std::size_t& got) {
    DWORD n = 0;
    // ReadFile takes a 32-bit count. Of a want of 3 GiB this asks for 1 GiB, where a plain cast
    // would cut larger sizes down to their low 32 bits.
    const DWORD ask = want > 0x40000000u ? 0x40000000u : static_cast<DWORD>(want);
    if (!ReadFile(handleOf(h), into, ask, &n, nullptr)) {
        // The end of a pipe whose writer has gone.
        if (GetLastError() == ERROR_BROKEN_PIPE) n = 0;
        else return lastError();
    }
    got = n;
    return 0;
}

SysError writeAll(Handle h, const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    // Bytes go out in pieces of at most 1 GiB: 1.5 GiB takes two calls if each is taken whole.
    // After a failure the earlier pieces are already written.
    while (count) {
        DWORD n = 0;
        const DWORD ask = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        if (!WriteFile(handleOf(h), p, ask, &n, nullptr)) return lastError();
        // Success with nothing written would repeat for ever, so it is reported as a full disk.
        if (n == 0) return ERROR_DISK_FULL;
        p += n;
        count -= n;
    }
    return 0;
}

// FlushFileBuffers needs a handle opened for writing, such as openUpdate and createNew give.
SysError flush(Handle h) { return FlushFileBuffers(handleOf(h)) ? 0 : lastError(); }

SysError closeHandle(Handle h) { return CloseHandle(handleOf(h)) ? 0 : lastError(); }

// 100 ns units since 1601 to nanoseconds since 1970, and back.
constexpr std::int64_t kEpochDifference = 116444736000000000;
// The two halves are joined as unsigned so that the low one is not sign-extended. One tick past
// the difference, 116444736000000001, gives 100 ns.
std::int64_t nanosecondsOf(const FILETIME& t) {
    const std::int64_t ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    return (ticks - kEpochDifference) * 100;
}
// What is below 100 ns is lost: 250 ns becomes 2 ticks and reads back as 200. Compare a time set
// this way with that in mind.
FILETIME fileTimeOf(std::int64_t ns) {
    const auto ticks = static_cast<std::uint64_t>(ns / 100 + kEpochDifference);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

SysError handleInfo(Handle h, FileInfo& out) {
    out = FileInfo();
    // Pipes and character devices are answered by their type alone, since
    // GetFileInformationByHandle has no size, time or index for them; those fields stay at their
    // defaults.
    const DWORD type = GetFileType(handleOf(h));
    if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
        out.kind = type == FILE_TYPE_PIPE ? FileKind::Fifo : FileKind::Device;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handleOf(h), &info)) {
        // The link is tested first because a link to a folder carries both attributes and would
        // otherwise be told as a Folder.
        out.kind = info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? FileKind::Link
                   : info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY   ? FileKind::Folder
                                                                        : FileKind::Regular;
        out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        out.writeTime = nanosecondsOf(info.ftLastWriteTime);
        out.volume = info.dwVolumeSerialNumber;
        const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        // Lowest byte first, as on the POSIX side: index 0x0102 gives id[0] = 2 and id[1] = 1. The
        // index is unique only within its volume.
        for (int k = 0; k < 8; ++k) out.id[k] = static_cast<std::uint8_t>(index >> (8 * k));
        return 0;
    }
    // A standard handle that Wine made from a Unix descriptor answers only
    // this, with its volume left 0.
    FILE_ID_INFO ex;
    if (!GetFileInformationByHandleEx(handleOf(h), FileIdInfo, &ex, sizeof ex)) return lastError();
    out.kind = FileKind::Regular;
    // Copies as many bytes of the 16-byte identifier as id holds. Size and write time stay at
    // their defaults on this path.
    std::memcpy(out.id, ex.FileId.Identifier, sizeof out.id);
    out.volume = ex.VolumeSerialNumber;
    return 0;
}

// A path that does not exist is no error: the result is 0 with out at its defaults. Otherwise a
// handle is opened for the question and closed again, and handleInfo fills out.
SysError pathInfo(const std::string& path, bool follow, FileInfo& out) {
    out = FileInfo();
    const std::wstring wide = toolcommon::wideOf(path);
    // Access 0 is enough to ask for attributes and needs no right to read the contents.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened; without follow, a link is opened
    // itself.
    HANDLE h = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const SysError e = handleInfo(reinterpret_cast<Handle>(h), out);
        CloseHandle(h);
        return e;
    }
    // Kept because GetFileAttributesExW below sets its own last error, while the caller should get
    // the reason the open failed.
    const DWORD error = GetLastError();
    // A name Windows does not accept cannot belong to an existing file, so it counts as missing
    // too.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) return 0;
    // Held without sharing: what the folder says of it.
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &a)) return static_cast<SysError>(error);
    // This source gives no volume or index, so both stay at their defaults and the result cannot
    // serve to tell whether two paths are one file. A link shows as Folder or Regular here.
    out.kind = a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
    out.size = (static_cast<std::uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    out.writeTime = nanosecondsOf(a.ftLastWriteTime);
    return 0;
}

// A new file takes the folder's access rules, as Windows gives them.
SysError copyAccess(Handle, const FileInfo&) { return 0; }

SysError setWriteTime(Handle h, std::int64_t t) {
    // Rounded to whole 100 ns by fileTimeOf; the null arguments in the call leave the creation and
    // access times as they are.
    const FILETIME f = fileTimeOf(t);
    return SetFileTime(handleOf(h), nullptr, nullptr, &f) ? 0 : lastError();
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
// which could be seen half done.
SysError moved(const std::string& from, const std::string& to, DWORD flags) {
    return MoveFileExW(toolcommon::wideOf(from).c_str(), toolcommon::wideOf(to).c_str(), flags | MOVEFILE_WRITE_THROUGH)
               ? 0
               : lastError();
}

SysError replace(const std::string& from, const std::string& to) { return moved(from, to, MOVEFILE_REPLACE_EXISTING); }

// With no replace flag a taken name makes the move fail, and alreadyExists covers the codes for
// it.
SysError renameNew(const std::string& from, const std::string& to) { return moved(from, to, 0); }

SysError removeFile(const std::string& path) { return DeleteFileW(toolcommon::wideOf(path).c_str()) ? 0 : lastError(); }

// Removes an empty folder only; one with entries fails and is left as it is.
SysError removeFolder(const std::string& path) {
    return RemoveDirectoryW(toolcommon::wideOf(path).c_str()) ? 0 : lastError();
}

SysError makeFolder(const std::string& path) {
    return CreateDirectoryW(toolcommon::wideOf(path).c_str(), nullptr) ? 0 : lastError();
}

// NTFS journals its folders, and MOVEFILE_WRITE_THROUGH ends a rename only
// once it is on the disk; Windows has no flush of a folder for a user.
SysError flushFolder(const std::string&) { return 0; }
// Success without a flush, which kFlushesVolume being false tells the callers.
SysError flushVolume(const std::string&) { return 0; }

SysError listFolder(const std::string& path, std::vector<FolderEntry>& out) {
    out.clear();
    // FindFirstFileW wants a pattern, not a folder: "a" becomes "a\*", "C:\" becomes "C:\*", and
    // an empty path becomes "*", the current folder.
    const std::string pattern = path.empty() || path.back() == '\\' || path.back() == '/' ? path + "*" : path + "\\*";
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(toolcommon::wideOf(pattern).c_str(), &found);
    // ERROR_FILE_NOT_FOUND means that nothing matched, as in an empty drive root, which has no "."
    // entry. A missing folder gives ERROR_PATH_NOT_FOUND and stays an error.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : lastError();
    do {
        const std::string name = toolcommon::utf8Of(found.cFileName);
        if (name != "." && name != "..") out.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(h, &found));
    // Read before FindClose can change it. ERROR_NO_MORE_FILES is the normal end; after another
    // error out holds the entries found until then.
    const DWORD error = GetLastError();
    FindClose(h);
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<SysError>(error);
}

// The byte the POSIX side locks, far past the lock file's text: a Windows
// lock keeps every other handle from reading its range.
constexpr DWORD kLockOffset = 1u << 30;

// Does not wait: a lock held through another handle fails at once with an error lockedElsewhere
// knows. The range is the single byte at 1073741824, which may lie past the end of the file, and
// the lock goes when the handle is closed.
SysError lockHandle(Handle h) {
    OVERLAPPED at;
    // The high half of the offset and the event handle must be 0 as well, not just the field set
    // below.
    std::memset(&at, 0, sizeof at);
    at.Offset = kLockOffset;
    return LockFileEx(handleOf(h), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) ? 0 : lastError();
}

SysError randomBytes(void* into, std::size_t count) {
    // The length is passed as 32 bits, so count must fit in them. The null algorithm handle is
    // allowed because of the flag for the system's preferred generator.
    const NTSTATUS s = BCryptGenRandom(nullptr, static_cast<PUCHAR>(into), static_cast<ULONG>(count),
                                       BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // An NTSTATUS is no Win32 error code and errorText could not explain it, so a failure becomes
    // the general one.
    return s >= 0 ? 0 : static_cast<SysError>(ERROR_GEN_FAILURE);
}

// Goes through the same conversion as a file's write time, so the two can be compared; it moves in
// steps of 100 ns.
std::int64_t now() {
    FILETIME t;
    GetSystemTimePreciseAsFileTime(&t);
    return nanosecondsOf(t);
}

// Sleeps the whole time even when a stop is asked for, since onStop runs on a thread of its own.
// Long waits should be cut up with caught asked in between.
void sleepMs(unsigned ms) { Sleep(ms); }

std::string hostName() {
    wchar_t name[256];
    // Counted in characters, the terminator included, as GetComputerNameExW expects.
    DWORD size = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return "unknown";
    return toolcommon::utf8Of(name);
}

unsigned long processId() { return GetCurrentProcessId(); }

volatile std::sig_atomic_t caughtSignal = 0;

// Windows calls this on a separate thread, so it only stores a number. TRUE keeps the default
// handler, which ends the process, from running after Ctrl-C. The events become signal numbers so
// that callers of caught see the same kind of value on both systems.
BOOL WINAPI onStop(DWORD event) {
    caughtSignal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    return TRUE;
}

}  // namespace

// Filled by position: the order must be that of the members of FileCalls, and entries with one
// signature, such as removeFile and makeFolder, could be swapped without a word from the compiler.
const FileCalls kFileCalls = {
    openRead,    openUpdate, createNew,   readSome,   writeAll,    flush,    closeHandle,
    handleInfo,  pathInfo,   copyAccess,  setWriteTime, replace,   renameNew, removeFile,
    makeFolder,  flushFolder, flushVolume, listFolder, lockHandle, randomBytes, now,      sleepMs,
    hostName,    processId,
    removeFolder,
};

const bool kFlushesVolume = false;

FileCalls fileCalls = kFileCalls;

std::string errorText(SysError error) { return toolcommon::systemMessage(static_cast<unsigned long>(error)); }
bool alreadyExists(SysError error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
bool noSuchFile(SysError error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
// Windows may answer ERROR_ACCESS_DENIED for a file that is in use, so it counts here as well as
// in accessDenied; which of the two is asked first decides what the user is told.
bool heldByAnother(SysError error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}
// LockFileEx gives ERROR_LOCK_VIOLATION when another handle has the byte.
bool lockedElsewhere(SysError error) { return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION; }
bool diskFull(SysError error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }
bool readOnlyDisk(SysError error) { return error == ERROR_WRITE_PROTECT; }
bool accessDenied(SysError error) { return error == ERROR_ACCESS_DENIED; }
// Each satisfies its own test above, for example diskFull(kNoSpaceError).
const SysError kExistsError = ERROR_FILE_EXISTS, kHeldError = ERROR_SHARING_VIOLATION, kNoSpaceError = ERROR_DISK_FULL,
               kReadOnlyError = ERROR_WRITE_PROTECT;

// The process's own standard handle, not a duplicate: closing it closes standard input for the
// whole process.
Handle standardInput() { return reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE)); }

bool outputClosedError() {
    // Both codes are taken before any other call, since GetFileType below may change the last
    // error. Ask this straight after the failed write.
    const DWORD error = GetLastError();
    const int cause = errno;
    if (cause == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return true;
    // Under Wine a write into a pipe whose reader has gone reports nothing
    // written and no error of its own, which the C runtime calls EINVAL.
    return cause == EINVAL && GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE;
}

// Windows has no SIGPIPE to end by, so a reader that stopped early counts as a normal end.
int closedOutputStatus() { return 0; }

StopWatch::StopWatch() {
    // Cleared before the handler is in place, so that a stop arriving right after is not wiped
    // out.
    caughtSignal = 0;
    SetConsoleCtrlHandler(onStop, TRUE);
}

StopWatch::~StopWatch() { SetConsoleCtrlHandler(onStop, FALSE); }

int StopWatch::caught() { return caughtSignal; }

// onStop yields SIGINT or SIGTERM, and the second text stands for whatever is not SIGINT.
const char* StopWatch::signalName(int number) { return number == SIGINT ? "Ctrl-C" : toolcommon::toSay("a request to close"); }

void StopWatch::endBy(int number) {
    // _Exit runs no exit handlers and need not flush streams, so the output is flushed by hand.
    // Ctrl-C ends with 128 + 2 = 130, the status a POSIX shell shows for it.
    std::fflush(stdout);
    std::_Exit(128 + number);
}

}  // namespace toolsystem
