// One statistics file with a day's update merged in, in place: the days it
// lacks added in day order, a day it holds with the same values left as it
// is, a day it holds with other values rewritten. What the new file costs is
// then judged as install judges a file, so that the same rules hold.
#pragma once

#include "tools/statfile/install_rules.h"
#include "tools/statfile/update_sources.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace statfile {

struct MergedFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t added = 0;      // days the file in place lacks
    std::uint64_t rewritten = 0;  // days it holds with other values
    bool unchanged = false;       // bytes are those in place
};

// old is the file in place, none when there is none. The file keeps its
// header; a new one takes the sources' or 6 zero bytes. Its records are the
// file's and the update's by rising day, every one whole; a day the file in
// place repeats keeps its last record, as install counts it.
MergedFile mergeUpdate(const std::optional<std::vector<std::uint8_t>>& old, const InstrumentUpdate& update);

// What putting merged in place of old costs, as install judges it, and what
// makes a merge into old unsound: the faults statfile check finds in old
// (days that repeat or fall, a record cut short) and those of the sources.
// --force overrides it all, and keeps a copy of old.
InstallJudgement judgeUpdate(const std::vector<std::uint8_t>& merged, const std::optional<std::vector<std::uint8_t>>& old,
                             const InstrumentUpdate& update);

}  // namespace statfile
