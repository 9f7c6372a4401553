#include "tools/common/tree_lock.h"

#include "tools/common/ascii_case.h"
#include "tools/common/leftovers.h"
#include "tools/common/messages.h"
#include "tools/common/tool_files.h"

#include <cstdio>
#include <ctime>

namespace toolcommon {

using toolsystem::fileCalls;
using toolsystem::FileInfo;
using toolsystem::Handle;
using toolsystem::kNoHandle;
using toolsystem::SysError;

namespace {

struct Holder {
    std::string host, pid, started;
    bool complete = false;  // all of its text is there
    // Who holds a lock whose text is not all there.
    std::string unnamed = say("a run whose lock file does not say who it is");

    std::string text() const {
        if (!complete) return unnamed;
        return say("statfile (pid %1 on %2, since %3)", pid, host, started);
    }
};

// "2024-12-25 09:30:00 UTC"
std::string utcText(std::int64_t ns) {
    const std::time_t t = static_cast<std::time_t>(ns / 1000000000);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&t));
    return text;
}

std::string readText(Handle h) {
    std::string text;
    char chunk[512];
    for (std::size_t got = 0; text.size() < 4096; text.append(chunk, got)) {
        if (fileCalls.read(h, chunk, sizeof chunk, got) || got == 0) break;
    }
    return text;
}

Holder parseHolder(const std::string& text) {
    Holder h;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const auto value = [&](const char* key, std::string& into) {
            const std::string k = std::string(key) + ": ";
            if (line.compare(0, k.size(), k) == 0) into = line.substr(k.size());
        };
        value("host", h.host);
        value("pid", h.pid);
        value("started", h.started);
    }
    h.complete = !h.host.empty() && !h.pid.empty() && !h.started.empty();
    return h;
}

class OpenHandle {
public:
    ~OpenHandle() {
        if (h != kNoHandle) fileCalls.close(h);
    }
    Handle h = kNoHandle;
};

bool sameId(const FileInfo& a, const FileInfo& b) {
    for (int k = 0; k < 16; ++k)
        if (a.id[k] != b.id[k]) return false;
    return a.volume == b.volume;
}

enum class State { Gone, Busy, TakenOver };

// A lock file whose text is still being written is young; one that stays
// without its text that long was left by a run that died making it.
constexpr std::int64_t kMakingTime = 10000000000;

// Looks at the lock in place: whether it is gone, held, or left by a dead
// run of this machine, which is then removed.
State inspect(const std::string& path, Holder& holder, bool& remote) {
    OpenHandle f;
    remote = false;
    if (const SysError e = fileCalls.openUpdate(path, f.h)) {
        if (toolsystem::noSuchFile(e)) return State::Gone;
        holder = Holder();
        holder.unnamed = say("a run whose lock file cannot be opened (%1)", toolsystem::errorText(e));
        return State::Busy;
    }
    holder = parseHolder(readText(f.h));
    const SysError locked = fileCalls.lockHandle(f.h);
    if (locked && toolsystem::lockedElsewhere(locked)) return State::Busy;
    const bool here = holder.complete && sameName(holder.host, fileCalls.hostName());
    if (locked) {
        // No lock of the system's on this file system: the holder cannot be
        // told alive or dead, so it is never taken over.
        remote = true;
        return State::Busy;
    }
    // The system's lock is ours: the holder has let go or died, unless this
    // is no longer the file named path.
    FileInfo mine, named;
    if (fileCalls.handleInfo(f.h, mine) || fileCalls.pathInfo(path, false, named) || !sameId(mine, named)) return State::Gone;
    if (!holder.complete) {
        const bool making = fileCalls.now() - mine.writeTime < kMakingTime;
        holder.unnamed = making ? say("a run that is taking it now") : say("a run that never finished taking it");
        if (making) return State::Busy;
    }
    if (holder.complete && !here) {
        // Another machine's run on a shared folder, whose locks need not
        // reach this one.
        remote = true;
        return State::Busy;
    }
    if (const SysError e = fileCalls.remove(path))
        throw LockUnavailable(say("cannot remove %1, the lock of %2, which no longer runs: %3", path, holder.text(),
                                  toolsystem::errorText(e)));
    return State::TakenOver;
}

}  // namespace

TreeLock::TreeLock(const std::string& folder, unsigned waitSeconds, const std::function<void(const std::string&)>& note)
    : path_(joinPath(folder, kLockFileName)) {
    const std::int64_t deadline = fileCalls.now() + static_cast<std::int64_t>(waitSeconds) * 1000000000;
    bool told = false;
    int refusedMissing = 0;
    for (;;) {
        Handle h = kNoHandle;
        const SysError e = fileCalls.createNew(path_, h);
        if (!e) {
            handle_ = h;
            // A run looking at the new file holds the system's lock for a moment.
            for (int k = 0; k < 200; ++k) {
                const SysError l = fileCalls.lockHandle(h);
                if (!l || !toolsystem::lockedElsewhere(l)) break;
                fileCalls.sleepMs(10);
            }
            const std::string text = "statfile lock\nhost: " + fileCalls.hostName() + "\npid: " +
                                     std::to_string(fileCalls.processId()) + "\nstarted: " + utcText(fileCalls.now()) + "\n";
            if (const SysError w = fileCalls.write(h, text.data(), text.size())) {
                fileCalls.remove(path_);
                fileCalls.close(h);
                handle_ = kNoHandle;
                throw LockUnavailable(say("cannot write %1: %2", path_, reasonText(w)));
            }
            return;
        }
        Holder holder;
        bool remote = false;
        State state = State::Busy;
        if (toolsystem::alreadyExists(e)) {
            state = inspect(path_, holder, remote);
        } else if (!toolsystem::heldByAnother(e)) {
            throw LockUnavailable(say("cannot make %1: %2", path_, reasonText(e)));
        } else if (pathKind(path_) == PathKind::Missing) {
            // Held by another, yet not there for a second: no lock file being
            // deleted (Windows) but a folder that refuses a new file, as Wine
            // reports a file system mounted read-only.
            if (++refusedMissing == 20)
                throw LockUnavailable(say("cannot make %1: %2; this user may not write in %3 (a read-only folder, or a file "
                                          "system mounted read-only): make it writable, or mount it for writing",
                                          path_, reasonText(e), folder));
            fileCalls.sleepMs(50);
            continue;
        }
        if (state == State::TakenOver) {
            note(say("took over %1, the lock of %2, which no longer runs", path_, holder.text()));
            continue;
        }
        if (state == State::Gone) continue;
        if (toolsystem::StopWatch::caught())
            throw LockUnavailable(
                say("stopped by %1 while waiting for %2", say(toolsystem::StopWatch::signalName(toolsystem::StopWatch::caught())),
                    path_));
        if (fileCalls.now() >= deadline) {
            if (remote)
                throw LockUnavailable(say("%1 is locked by %2; waited %3 s: if no statfile runs there any more, remove %4", folder,
                                          holder.text(), waitSeconds, path_));
            throw LockUnavailable(
                say("%1 is locked by %2; waited %3 s: try again when it has finished", folder, holder.text(), waitSeconds));
        }
        if (!told) note(say("waiting for %1, held by %2", path_, holder.text()));
        told = true;
        fileCalls.sleepMs(50);
    }
}

TreeLock::~TreeLock() {
    if (handle_ == kNoHandle) return;
    // Gone from the folder before the system's lock ends with the handle, so
    // that no run takes the file for one left behind.
    fileCalls.remove(path_);
    fileCalls.close(handle_);
}

std::string lockFolderFor(const std::string& path) {
    const std::string folder = parentOf(path);
    const std::string market = parentOf(folder), data = parentOf(market);
    if (sameName(leafOf(folder), "DAYSTAT") && sameName(leafOf(data), "data") && leafOf(market) != "." &&
        leafOf(market) != "..")
        return parentOf(data);
    return folder;
}

std::string lockHolderText(const std::string& path) {
    OpenHandle f;
    if (fileCalls.openRead(path, f.h)) return say("a run whose lock file cannot be read");
    return parseHolder(readText(f.h)).text();
}

}  // namespace toolcommon
