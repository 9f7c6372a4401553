// The seam's POSIX side.
#include "tools/system/file_calls.h"

#include "tools/common/messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolsystem {

namespace {

// On this side a Handle holds the descriptor's own number, which is why standardInput can hand out
// 0.
int fd(Handle h) { return static_cast<int>(h); }

// SysError 0 means success, so a failure that left errno at 0 becomes EIO. Call it before anything
// else can overwrite errno.
SysError lastError() { return errno ? errno : EIO; }

// On failure out keeps what it held; descriptor 0 is a valid result, so the test is for below 0.
SysError opened(int f, Handle& out) {
    if (f < 0) return lastError();
    out = f;
    return 0;
}

SysError openRead(const std::string& path, Handle& out) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once instead of waiting for
    // one. A link is followed here, unlike in openUpdate.
    return opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), out);
}

SysError openUpdate(const std::string& path, Handle& out) {
    // O_NOFOLLOW makes the open fail when the last part of path is a link; links among the folders
    // before it are still followed.
    return opened(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC), out);
}

SysError createNew(const std::string& path, Handle& out) {
    // O_EXCL together with O_CREAT fails with EEXIST when the name is taken, even by a dangling
    // link, and alreadyExists recognises that. The umask narrows 0666.
    return opened(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666), out);
}

// Makes one successful read, which may bring less than want, so a caller that needs it all must
// loop. A got of 0 for a want above 0 is the end of the file; on failure got is not set.
SysError readSome(Handle h, void* into, std::size_t want, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(fd(h), into, want);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) return lastError();
    }
}

// Goes on after short writes: of 10 bytes with 4 taken, p moves on by 4 and 6 remain. After a
// failure part of the bytes may already be in the file.
SysError writeAll(Handle h, const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count) {
        const ssize_t n = ::write(fd(h), p, count);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing and gives no error would loop for ever, so it is reported as
        // a full disk.
        if (n <= 0) return n < 0 ? lastError() : ENOSPC;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return 0;
}

SysError flush(Handle h) { return fsync(fd(h)) == 0 ? 0 : lastError(); }

// After EINTR Linux has already released the descriptor. A second close could hit a file that was
// given the same number since, so this counts as closed.
SysError closeHandle(Handle h) { return ::close(fd(h)) == 0 || errno == EINTR ? 0 : lastError(); }

// What none of the tests matches, such as character and block devices, ends as Device.
FileKind kindOf(mode_t m) {
    return S_ISREG(m) ? FileKind::Regular : S_ISDIR(m) ? FileKind::Folder : S_ISLNK(m) ? FileKind::Link
           : S_ISFIFO(m) ? FileKind::Fifo : S_ISSOCK(m) ? FileKind::Socket : FileKind::Device;
}

// Shared by handleInfo and pathInfo, so the same file gives the same FileInfo by either way. The
// reset first leaves no field from an earlier use of out.
void take(const struct stat& s, FileInfo& out) {
    out = FileInfo();
    out.kind = kindOf(s.st_mode);
    out.size = static_cast<std::uint64_t>(s.st_size);
    // Nanoseconds since 1970: 2 s and 5 ns become 2000000005. The cast comes before the product so
    // that it is made in 64 bits.
    out.writeTime = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    // The mask keeps the permission, set-id and sticky bits and drops the file type, which kind
    // already tells.
    out.mode = static_cast<std::uint32_t>(s.st_mode & 07777);
    out.owner = s.st_uid;
    out.group = s.st_gid;
    out.volume = static_cast<std::uint64_t>(s.st_dev);
    const auto ino = static_cast<std::uint64_t>(s.st_ino);
    // Lowest byte first, whatever the machine's byte order: inode 0x0102 gives id[0] = 2, id[1] =
    // 1 and zeros after. An inode number is unique only within its volume, so compare both.
    for (int k = 0; k < 8; ++k) out.id[k] = static_cast<std::uint8_t>(ino >> (8 * k));
}

SysError handleInfo(Handle h, FileInfo& out) {
    struct stat s;
    if (fstat(fd(h), &s) != 0) return lastError();
    take(s, out);
    return 0;
}

// A path that does not exist is no error: the result is 0 with out at its defaults. With follow
// false a link is described itself, not its target.
SysError pathInfo(const std::string& path, bool follow, FileInfo& out) {
    struct stat s;
    if ((follow ? stat(path.c_str(), &s) : lstat(path.c_str(), &s)) != 0) {
        out = FileInfo();
        return errno == ENOENT || errno == ENOTDIR ? 0 : lastError();
    }
    take(s, out);
    return 0;
}

// Only the first fchmod can make this fail; the ownership and the second fchmod are tried and
// their results dropped. A negative like.owner leaves owner and group alone.
SysError copyAccess(Handle h, const FileInfo& like) {
    if (fchmod(fd(h), static_cast<mode_t>(like.mode)) != 0) return lastError();
    // The owner only where the run may give it (as root), else the group
    // where the run belongs to it; otherwise the new file stays the run's.
    if (like.owner >= 0 && fchown(fd(h), static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0)
        (void)fchown(fd(h), static_cast<uid_t>(-1), static_cast<gid_t>(like.group));
    // A group change drops the set-id bits: give them back where allowed.
    (void)fchmod(fd(h), static_cast<mode_t>(like.mode));
    return 0;
}

SysError setWriteTime(Handle h, std::int64_t t) {
    // UTIME_OMIT leaves the access time as it is. The rest splits t: 1500000000 becomes 1 s and
    // 500000000 ns.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(t / 1000000000), static_cast<long>(t % 1000000000)}};
    return futimens(fd(h), times) == 0 ? 0 : lastError();
}

// rename swaps the name in one step, so a reader of to finds the old file or the new one. Both
// paths must be on one file system.
SysError replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
}

// Never overwrites: both the flagged rename and link fail with EEXIST when to is taken.
SysError renameNew(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call.
    // Other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // A file system without the flag: a second name, then the first one gone.
    if (link(from.c_str(), to.c_str()) != 0) return lastError();
    // Until this succeeds the file has both names; if it fails, to stays in place although an
    // error is returned.
    return unlink(from.c_str()) == 0 ? 0 : lastError();
}

SysError removeFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : lastError(); }

SysError removeFolder(const std::string& path) { return rmdir(path.c_str()) == 0 ? 0 : lastError(); }

SysError makeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : lastError(); }

// A flush of a file does not cover its name, so after a create or rename the folder needs its own.
// The result is taken before close, which could change errno.
SysError flushFolder(const std::string& path) {
    const int f = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f < 0) return lastError();
    // Some file systems take no flush of a folder; theirs is then as durable as it gets.
    const SysError e = fsync(f) == 0 || errno == EINVAL ? 0 : lastError();
    ::close(f);
    return e;
}

SysError flushVolume(const std::string& path) {
#ifdef __linux__
    // syncfs takes a descriptor on the volume, and the folder's serves; it then writes out the
    // whole file system, not just this folder.
    const int f = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f < 0) return lastError();
    const SysError e = syncfs(f) == 0 ? 0 : lastError();
    ::close(f);
    return e;
#else
    (void)path;
    // Success without a flush; kFlushesVolume is false in this build so that callers can tell.
    return 0;
#endif
}

// Entries come in the order readdir gives them, unsorted. After a failure part way, out holds what
// was read until then.
SysError listFolder(const std::string& path, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir) return lastError();
    // readdir returns null both at the end and on an error, and errno alone tells them apart, so
    // it must be 0 before the call.
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool folder = e->d_type == DT_DIR;
        // Some file systems leave the type unknown, and a link has to be followed to see what it
        // leads to. A link whose target is gone counts as no folder.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat s;
            folder = stat((path + "/" + name).c_str(), &s) == 0 && S_ISDIR(s.st_mode);
        }
        out.push_back({name, folder});
        // The stat above may have failed and set errno, which the end of the loop would take for
        // an error of readdir.
        errno = 0;
    }
    // Saved before closedir, which may change errno.
    const SysError e = errno;
    closedir(dir);
    return e;
}

// One byte far past the lock file's text, so that the Windows side, whose
// locks keep readers out of their range, leaves the text readable; Wine
// passes its locks on to the system as this same range.
constexpr off_t kLockOffset = off_t(1) << 30;

// Does not wait: a lock held through another open of the file fails at once with an error
// lockedElsewhere knows. The handle must be open for writing, as F_WRLCK demands.
SysError lockHandle(Handle h) {
    struct flock l;
    // Linux wants l_pid to be 0 for a lock of this kind, which the memset sees to.
    std::memset(&l, 0, sizeof l);
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kLockOffset;
    l.l_len = 1;
    // A lock of the open file, not of the process: it ends with the handle.
    if (fcntl(fd(h), F_OFD_SETLK, &l) == 0) return 0;
    return lastError();
}

SysError randomBytes(void* into, std::size_t count) {
    auto* p = static_cast<unsigned char*>(into);
    while (count) {
        // With flags 0 this waits until the system's random source is ready. A large request may
        // be answered in part, hence the loop.
        const ssize_t n = getrandom(p, count, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The same unit and origin as FileInfo::writeTime, so the two can be compared. This clock can be
// set back, so it does not measure durations reliably.
std::int64_t now() {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A caught signal ends the sleep early, since SA_RESTART does not apply to nanosleep and the rest
// is not slept. 1500 ms becomes 1 s and 500000000 ns.
void sleepMs(unsigned ms) {
    const struct timespec t = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

std::string hostName() {
    // Zeroed and filled to one less than its size, so a name cut short still has its terminator.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

// The one thing the handler touches, of a type a signal handler may write. A later signal replaces
// an earlier one.
volatile std::sig_atomic_t caughtSignal = 0;

void onStop(int number) { caughtSignal = number; }

// before[k] keeps the former action of kStopSignals[k], so the two arrays and the loops over 3
// must stay in step.
const int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};
struct sigaction before[3], beforePipe;

}  // namespace

// Filled by position, so the order must be that of the members of FileCalls. Several entries share
// one signature, such as removeFile and makeFolder, and the compiler would not notice them
// swapped.
const FileCalls kFileCalls = {
    openRead,    openUpdate, createNew,   readSome,   writeAll,    flush,    closeHandle,
    handleInfo,  pathInfo,   copyAccess,  setWriteTime, replace,   renameNew, removeFile,
    makeFolder,  flushFolder, flushVolume, listFolder, lockHandle, randomBytes, now,      sleepMs,
    hostName,    processId,
    removeFolder,
};

#ifdef __linux__
const bool kFlushesVolume = true;
#else
const bool kFlushesVolume = false;
#endif

// A copy that can be changed at run time, while kFileCalls keeps the system's own calls.
FileCalls fileCalls = kFileCalls;

std::string errorText(SysError error) { return std::strerror(static_cast<int>(error)); }
bool alreadyExists(SysError error) { return error == EEXIST; }
// ENOTDIR belongs here because a path that runs through a plain file cannot exist either; pathInfo
// treats the same two as missing.
bool noSuchFile(SysError error) { return error == ENOENT || error == ENOTDIR; }
bool heldByAnother(SysError error) { return error == EBUSY || error == ETXTBSY; }
// EACCES also satisfies accessDenied, so ask this only about an error from lockHandle.
bool lockedElsewhere(SysError error) { return error == EAGAIN || error == EACCES; }
bool diskFull(SysError error) { return error == ENOSPC || error == EDQUOT; }
bool readOnlyDisk(SysError error) { return error == EROFS; }
bool accessDenied(SysError error) { return error == EACCES || error == EPERM; }
// Each satisfies its own test above, for example heldByAnother(kHeldError).
const SysError kExistsError = EEXIST, kHeldError = EBUSY, kNoSpaceError = ENOSPC, kReadOnlyError = EROFS;

Handle standardInput() { return 0; }

// Reads errno itself, so it must be asked straight after the failed write.
bool outputClosedError() { return errno == EPIPE; }

int closedOutputStatus() {
    // SIGPIPE was ignored, or the write would have ended the process already.
    std::signal(SIGPIPE, SIG_DFL);
    // With the default action back this ends the process by SIGPIPE, as its parent expects of a
    // program in a pipeline. The return, 128 + 13 = 141, is reached only if the signal is blocked.
    std::raise(SIGPIPE);
    return 128 + SIGPIPE;
}

// The saved actions are one set for the process, so only one StopWatch may live at a time. The
// signals are just noted; the running code has to ask caught.
StopWatch::StopWatch() {
    caughtSignal = 0;
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = onStop;
    sigemptyset(&a.sa_mask);
    // SA_RESTART lets an interrupted read or write go on where the system can restart it, so a
    // stop request does not show up as a failed call.
    a.sa_flags = SA_RESTART;
    for (int k = 0; k < 3; ++k) sigaction(kStopSignals[k], &a, &before[k]);
    // Ignored, so that a write to a closed pipe fails with EPIPE, which outputClosedError looks
    // for, instead of ending the process.
    a.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &a, &beforePipe);
}

StopWatch::~StopWatch() {
    for (int k = 0; k < 3; ++k) sigaction(kStopSignals[k], &before[k], nullptr);
    sigaction(SIGPIPE, &beforePipe, nullptr);
}

int StopWatch::caught() { return caughtSignal; }

const char* StopWatch::signalName(int number) {
    return number == SIGINT ? "SIGINT" : number == SIGHUP ? "SIGHUP" : number == SIGTERM ? "SIGTERM" : toolcommon::toSay("a signal");
}

// Ends by the signal itself, so the parent sees what stopped the run. Such an end flushes no
// stream, hence the fflush first. _exit is for a signal that is blocked: SIGINT gives 130.
void StopWatch::endBy(int number) {
    std::fflush(stdout);
    std::signal(number, SIG_DFL);
    std::raise(number);
    _exit(128 + number);
}

}  // namespace toolsystem
