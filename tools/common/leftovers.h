// What a run that was cut short can leave beside the files it writes, how
// such names are made and known again, and how the next run puts it right.
#pragma once

#include <string>
#include <vector>

namespace toolcommon {

enum class Leftover {
    None,
    Temp,   // new bytes not yet renamed into place: NAME.<16 hex digits>.tmp
    Aside,  // an old file moved aside for a reader that held it: NAME.<16 hex digits>.aside
    Lock,   // a tree's lock, statfile.lock
};

// The name of the lock file in a tree's folder.
extern const char* const kLockFileName;

// A new name of that kind for path, random, so that no other run (another
// pid namespace, another machine on the same share) draws it as well.
std::string leftoverName(const std::string& path, Leftover kind);

struct LeftoverName {
    Leftover kind = Leftover::None;
    std::string base;  // the name of the file it belongs to
};
// What the name in a folder is; also the names of earlier versions of the
// tools (NAME.PID.new, NAME.PID.partial, NAME.PID.old).
LeftoverName leftoverOf(const std::string& name);

// Under the lock, whatever a cut-short run left in folder: temporary files
// are deleted, an old file moved aside goes back where no file took its
// place and is deleted where one did. Only leftovers of files named base,
// or of every file when base is empty. Gives one line for each thing done.
std::vector<std::string> recoverFolder(const std::string& folder, const std::string& base = std::string());

}  // namespace toolcommon
