// The tools' one seam to the system for files, folders, time, signals and
// processes: a POSIX side and a Win32 side behind one table of named calls.
// Everything the tools do with files goes through the table, so that a test
// can swap any entry for one that fails, records or stops the run there, and
// see what the tools make of it. Paths are UTF-8; the Win32 side hands them
// to the wide-character functions.
//
// Each call gives 0 when it did what it says, else the system's own error
// code (errno, GetLastError), which errorText names in the system's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace toolsystem {

using SysError = long;
// A file descriptor or a HANDLE.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// The system's separator of folders in a path, which the tools print.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

enum class FileKind { Missing, Regular, Folder, Link, Fifo, Device, Socket };

struct FileInfo {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // nanoseconds since 1970-01-01 UTC
    // POSIX permission bits, owner and group; 0 and -1 where the side has none.
    std::uint32_t mode = 0;
    std::int64_t owner = -1, group = -1;
    // Which file it is: the same volume and id is the same file.
    std::uint64_t volume = 0;
    std::uint8_t id[16] = {};
};

struct FolderEntry {
    std::string name;
    bool directory;
};

struct FileCalls {
    // Opens an existing file to read; never waits for a FIFO's writer.
    SysError (*openRead)(const std::string& path, Handle& out);
    // Opens an existing file to read and write, for the tree's lock.
    SysError (*openUpdate)(const std::string& path, Handle& out);
    // Makes a new file, to write, where nothing has the name, never through a
    // link (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW): an existing name fails
    // with an error that alreadyExists accepts.
    SysError (*createNew)(const std::string& path, Handle& out);
    SysError (*read)(Handle h, void* into, std::size_t want, std::size_t& got);
    // Writes all of the bytes or fails.
    SysError (*write)(Handle h, const void* bytes, std::size_t count);
    // The file's bytes and what the system keeps of it on the disk itself.
    SysError (*flush)(Handle h);
    SysError (*close)(Handle h);
    SysError (*handleInfo)(Handle h, FileInfo& out);
    // What the path names: a link itself unless follow. A missing path is
    // FileKind::Missing with 0.
    SysError (*pathInfo)(const std::string& path, bool follow, FileInfo& out);
    // Takes like's mode, and its owner and group where the run may set them.
    SysError (*copyAccess)(Handle h, const FileInfo& like);
    SysError (*setWriteTime)(Handle h, std::int64_t nanoseconds);
    // Renames from over to, in one step.
    SysError (*replace)(const std::string& from, const std::string& to);
    // Renames from to to where to names nothing.
    SysError (*rename)(const std::string& from, const std::string& to);
    SysError (*remove)(const std::string& path);
    SysError (*makeFolder)(const std::string& path);
    // Makes the folder's entries (a rename into it, a file made in it) last
    // through a power cut; nothing to do where the system journals them.
    SysError (*flushFolder)(const std::string& path);
    // Makes everything written to the file system that holds path last
    // through a power cut, at once (syncfs); where kFlushesVolume is false it
    // does nothing, and each file and folder is flushed itself.
    SysError (*flushVolume)(const std::string& path);
    SysError (*listFolder)(const std::string& path, std::vector<FolderEntry>& out);
    // A lock on the file that other processes of this machine see, on the
    // Linux and the Windows side alike, held until the handle is closed;
    // taken at once or refused with an error that lockedElsewhere accepts.
    SysError (*lockHandle)(Handle h);
    SysError (*randomBytes)(void* into, std::size_t count);
    std::int64_t (*now)();  // nanoseconds since 1970-01-01 UTC
    void (*sleepMs)(unsigned milliseconds);
    std::string (*hostName)();
    unsigned long (*processId)();
    // Removes an empty folder.
    SysError (*removeFolder)(const std::string& path);
};

// Whether flushVolume flushes a whole file system: on Linux; not on Windows,
// which flushes a volume only for an administrator.
extern const bool kFlushesVolume;

// The system's own calls.
extern const FileCalls kFileCalls;
// What the tools call; tests swap entries.
extern FileCalls fileCalls;

// The system's words for an error, without a final period.
std::string errorText(SysError error);
bool alreadyExists(SysError error);
bool noSuchFile(SysError error);
// The file is held by another process, which may let go soon: a reader on
// Windows that does not share the right to rename it.
bool heldByAnother(SysError error);
bool lockedElsewhere(SysError error);
// Errors of the disk rather than of a file: no room left on it (or in the
// user's quota), or a file system mounted read-only. Every write to it fails
// alike.
bool diskFull(SysError error);
bool readOnlyDisk(SysError error);
// The user may not write there: a folder or file without the right, or (as
// Wine has it) a file system mounted read-only.
bool accessDenied(SysError error);
// An error of each of these kinds, for tests.
extern const SysError kExistsError, kHeldError, kNoSpaceError, kReadOnlyError;

// Standard input, and whether a failed write to standard output failed
// because its reader has gone (a pipe into head).
Handle standardInput();
bool outputClosedError();
// The exit status of a tool whose standard output was closed by its reader:
// that of SIGPIPE, as the other tools in the pipe end, and 0 on Windows.
int closedOutputStatus();

// Signals that ask the tool to stop (SIGINT, SIGHUP, SIGTERM; Ctrl-C and a
// closed console on Windows) only set a flag while a watch is alive, and a
// write to a closed pipe fails instead of ending the tool: so a batch can
// finish the file in hand and say what it did. The last signal, 0 for none.
class StopWatch {
public:
    StopWatch();
    ~StopWatch();
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;
    static int caught();
    // "SIGINT", "Ctrl-C", or words marked with toSay: show it through say.
    static const char* signalName(int number);
    // Ends the process as the signal would have, once its work is told.
    [[noreturn]] static void endBy(int number);
};

}  // namespace toolsystem
