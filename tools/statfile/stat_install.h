// Putting statistics files into a host's data tree while the host runs. A run
// holds the tree's lock (statfile.lock in the host's folder) from reading the
// file in place, through the judgement and the kept copy, to the rename, and
// first puts right what a run cut short left in the folders it writes. Each
// new file is written beside its target, flushed and renamed over it in one
// step (tools/common/tool_files.h), so a call reads the old bytes or the new,
// never a mix and never no file, and a power cut keeps one of them whole. A
// failure leaves the old file in place.
#pragma once

#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/tree_lock.h"
#include "tools/statfile/install_rules.h"
#include "tools/statfile/kept_copies.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace statfile {

struct InstallResult {
    std::string target;    // below the root: "data/sh/DAYSTAT/600000.DAT" as the tree spells it, backslashes on Windows
    bool replaced = false;  // there was a file before
    bool unchanged = false;  // with the same bytes: left as it was
    std::vector<std::uint8_t> old;  // its bytes
    InstallJudgement judgement;     // what the new file costs and rewrites; refused() and
                                    // still installed: by force
    std::string kept;       // where the replaced bytes are kept, or empty
    std::string note;       // something the user should know, or empty
};

// Why the plug-in never reads a code's file, with the flag that would make it read one.
std::string noMarketText(const std::string& code, bool index);

// How long a run waits for the tree's lock by default, in seconds.
constexpr unsigned kDefaultLockWait = 60;

// A file made from the one in place (none when there is none), and how to
// judge what putting it there costs: asked only of bytes other than those in
// place, so that a file left as it was costs no judgement.
struct MadeFile {
    std::vector<std::uint8_t> bytes;
    std::function<InstallJudgement(const std::vector<std::uint8_t>& bytes)> judge;
    // Where a day of bytes came from, as a message names it; unset where the
    // file named is where every day came from.
    std::function<std::string(std::int32_t day)> originOf;
};
using MakeFile = std::function<MadeFile(const std::optional<std::vector<std::uint8_t>>& old)>;

// Installs into the tree of the host in root, under its lock for as long as
// it lives.
class TreeInstall {
public:
    // Takes the lock (see toolcommon::TreeLock); note gets a line for each
    // thing the user should know: a wait, a lock taken over, a leftover put right.
    // A root without a data folder is refused first, once for the whole batch,
    // naming the folder to make.
    TreeInstall(const std::string& root, unsigned lockWaitSeconds, std::function<void(const std::string&)> note);

    // Installs bytes as the statistics file of code (an index when index is
    // set). Throws std::runtime_error for a code of no market, for a file that
    // would lose what the file in place holds, that has faults or that holds
    // a day more than a year past today (unless force), for a file in place that is no regular file, and for a failure,
    // the old file then left as it was. The bytes of a file replaced by
    // force, or whose days the new one rewrites, are kept below
    // root/kKeptFolder first, all of a run's in one folder (RunCopies); the
    // first copy of a run is followed by a note once the copies pass
    // kKeptSizeWorthTelling.
    InstallResult install(const std::string& code, bool index, const std::vector<std::uint8_t>& bytes, bool force = false);

    // The same for the file at, made by make from the file in place, read
    // under the lock; its judgement refuses it unless force, in the words of
    // change. With batch, the new file is staged there, and in place once the
    // batch is committed.
    InstallResult place(const toolcommon::StatLocation& at, const MakeFile& make, bool force, Change change,
                        toolcommon::ReplaceBatch* batch = nullptr);

    // at's file below root, as the tree spells it: data/sh/DAYSTAT/600000.DAT.
    std::string targetOf(const toolcommon::StatLocation& at);

private:
    std::string root_;
    std::function<void(const std::string&)> note_;
    std::string dataDir_;  // root's data folder, as the tree spells it
    toolcommon::TreeLock lock_;
    // The entries of each folder looked at in this run, by their names in
    // upper case, kept up to date with what it makes there: under the lock
    // nothing else changes them, and a folder of 5,000 files is listed once,
    // not once a file.
    using Listing = std::map<std::string, std::vector<toolsystem::FolderEntry>>;
    std::map<std::string, Listing> listings_;

    std::string spelled(const std::string& dir, const std::string& name, bool folder);
    void made(const std::string& dir, const std::string& name, bool folder);
    RunCopies copies_;
};

// One file, under a lock of its own, with notes on standard error.
InstallResult installStatFile(const std::string& root, const std::string& code, bool index,
                              const std::vector<std::uint8_t>& bytes, bool force = false);

}  // namespace statfile
