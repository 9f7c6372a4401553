// A day's update of a host's data tree: every file of the sources merged in
// place, under the tree's lock from reading each file in place to the last
// rename, each new file durable before it replaces the old one. Files are
// staged first and flushed together, once for the run where the system can
// flush a whole file system (syncfs on Linux), then renamed into place one by
// one, so a run cut short leaves every file old or new, never lost, and the
// same update run again completes it: the days already in place change nothing.
#pragma once

#include "tools/statfile/update_report.h"
#include "tools/statfile/update_sources.h"

#include <functional>
#include <string>

namespace statfile {

struct UpdateOptions {
    bool force = false;  // overrides what install's rules refuse, and keeps a copy of the file replaced
    unsigned lockWaitSeconds;
};

// Merges sources into the tree of the host in root. report gets each file's
// outcome in the order of their paths, note a line for each thing the user
// should know (a wait for the lock, a leftover put right). Throws for what
// stops the whole run: no data tree, a lock that cannot be had.
UpdateTally updateTree(const std::string& root, const UpdateSources& sources, const UpdateOptions& options,
                      const std::function<void(const FileOutcome&)>& report,
                      const std::function<void(const std::string&)>& note);

}  // namespace statfile
