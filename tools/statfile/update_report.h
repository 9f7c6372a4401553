// What an update did to each file and to the tree, in the lines a person
// reads after the day's run: one line a file that was refused or rewritten
// (every file with --list), then one summary line.
#pragma once

#include "tools/statfile/install_rules.h"

#include <cstdint>
#include <string>

namespace statfile {

struct FileOutcome {
    enum class State { Updated, New, Unchanged, Refused };
    State state = State::Unchanged;
    // Below the root, as the tree spells it; the code, for one of no market.
    std::string target;
    std::uint64_t added = 0;
    // Days the file held with other values; refused: why, the file left as it was.
    InstallJudgement judgement;
    std::string refusal;
    std::string content;  // the file as it is now: "70,034 bytes (2,501 records, ...)"
    std::string kept;     // where the file it replaced is kept, or empty
    std::string note;     // something the user should know, or empty

    // Whether it has a line of its own without --list.
    bool worthALine() const;
    // Its line: "data/sh/DAYSTAT/600000.DAT: 1 day added, ..."; a refusal
    // begins "not updated:".
    std::string line() const;
};

struct UpdateTally {
    std::uint64_t updated = 0, created = 0, unchanged = 0, refused = 0;
    std::uint64_t daysAdded = 0, daysRewritten = 0;
    std::uint64_t notReached = 0;  // files a stop signal, or a full or read-only disk, kept the run from

    void count(const FileOutcome& o);
    // "5000 files: 4998 updated, 2 new, 0 unchanged, 0 refused; 5000 days added, 0 rewritten"
    std::string summary() const;
};

}  // namespace statfile
