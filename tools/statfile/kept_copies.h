// The trail of what installs replaced: the copies kept below a host's folder,
// in statfile-replaced/TAG/ under the path each file had below data
// (sh/DAYSTAT/600000.DAT), TAG the local time of the run's first copy to the
// second (20241225-093000, then 20241225-093000-2 where that folder is
// taken). One run's copies go into one folder. Nothing here takes the tree's
// lock: a caller that writes holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace statfile {

// The folder below the root, beside the data tree, that keeps what installs replace:
// "statfile-replaced".
extern const char* const kKeptFolder;

// The copies of one run that writes into the tree of the host in root.
class RunCopies {
public:
    explicit RunCopies(std::string root) : root_(std::move(root)) {}
    // Keeps bytes, the file in place at directory/DAYSTAT/name below data,
    // durably; gives the copy's path. A file kept twice in one run goes, the
    // second time, into a folder of its own, as do those kept after it.
    std::string keep(const std::string& directory, const std::string& name, const std::vector<std::uint8_t>& bytes);
    bool keptAny() const { return !folder_.empty(); }

private:
    std::string root_, folder_;
};

struct KeptCopy {
    std::string copy;    // below root: statfile-replaced/20241225-093000/sh/DAYSTAT/600000.DAT
    std::string when;    // from its folder's name: 2024-12-25 09:30:00, local time
    std::string target;  // the file it was, below root: data/sh/DAYSTAT/600000.DAT
    std::uint64_t bytes = 0, records = 0;
    std::int32_t firstDay = 0, lastDay = 0;  // when it has a record
    // Why it cannot be read (too large to be a statistics file, no access, no
    // regular file), naming it; empty when it was read. Its records and days
    // are then unknown, and bytes its size as the folder gives it.
    std::string unreadable;
};

// Every copy kept below root, oldest folder first, then by path; none
// when nothing was ever kept. Folders of other names are left out. A copy
// that cannot be read is listed all the same, with why.
std::vector<KeptCopy> listKeptCopies(const std::string& root);

// "2024-12-25 09:30:00" for a folder named 20241225-093000 or 20241225-093000-2;
// empty for any other name.
std::string tagTime(const std::string& tag);

struct PruneTally {
    std::size_t folders = 0, copies = 0, left = 0;
    std::uint64_t bytes = 0;
};
// Removes, durably, the folders of copies kept before the local time
// cutoff ("20241225-093000"), and counts what is left. Under the tree's lock.
PruneTally pruneKeptCopies(const std::string& root, const std::string& cutoff);

// The size of the kept copies worth a word: 100 MB, the copies of a tree of
// some 1,400 instruments of 2,500 days each, or of 50 rewrites of a tree of 30.
constexpr std::uint64_t kKeptSizeWorthTelling = 100000000;
// A note for the user once the kept copies below root hold more than that,
// naming how to prune them; empty below it.
std::string keptSizeNote(const std::string& root);

}  // namespace statfile
