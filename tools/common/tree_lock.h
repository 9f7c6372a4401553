// One writer at a time in a tree: a lock file made exclusively in the tree's
// folder, statfile.lock, that names its holder (host, process id, start time)
// and is held, besides, by a lock of the system's that dies with the process.
// The exclusive create holds between the Linux and the Windows tools and
// between machines that share the folder; the system's lock, which Wine
// passes on to Linux, tells a holder that still runs on this machine from
// one that died, whose lock is then taken over.
#pragma once

#include "tools/system/file_calls.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace toolcommon {

// The lock could not be had: its holder, or why not.
struct LockUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TreeLock {
public:
    // Takes folder's lock, waiting up to waitSeconds for a holder to finish;
    // note gets one line when the run must wait and one for a lock taken
    // over. Throws LockUnavailable naming the holder after the wait, or at
    // once when a stop signal arrives (toolsystem::StopWatch).
    TreeLock(const std::string& folder, unsigned waitSeconds, const std::function<void(const std::string&)>& note);
    ~TreeLock();
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    toolsystem::Handle handle_ = toolsystem::kNoHandle;
};

// The folder whose lock guards writes of path: the host's folder when path
// lies in a data tree's statistics folder (HOST/data/sh/DAYSTAT/600000.DAT),
// as install takes it, else the folder that holds path.
std::string lockFolderFor(const std::string& path);

// What the lock file at path says of its holder, for statfile check:
// "statfile (pid 4711 on host1, since 2024-12-25 09:30:00 UTC)".
std::string lockHolderText(const std::string& path);

}  // namespace toolcommon
