// statfile's commands, a file each, on the options of its one table.
#pragma once

#include "tools/common/command_table.h"
#include "tools/common/csv_table.h"
#include "tools/statfile/stat_install.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace statfile {

// What the options give; each applies to the commands its row names.
struct Options {
    bool csv = false;                                    // dump
    bool all = false;                                    // check: every file below a folder, not only those with findings
    std::optional<std::array<std::uint8_t, 6>> header;  // make
    std::uint32_t cut = 0;                               // make
    toolcommon::ColumnAliases columns;                   // make, update: --column NAME=FIELD, other names of the CSVs' columns
    bool force = false;                                  // make, install, update, replaced restore
    bool index = false;                                  // install, update
    std::string root;                                    // install, update, replaced
    std::optional<unsigned> olderThan;                   // replaced prune: days
    unsigned wait = kDefaultLockWait;                    // make, install, update, replaced: seconds for the tree's lock
    bool list = false;                                   // update: a line for every file
};

// A command runs on the options and the operands after its name; it returns
// the exit status, and throws for an error.
using CommandRun = int (*)(const Options& o, const std::vector<std::string>& operands);

// "statfile: note: LINE" on standard error, after what standard output holds.
void printNote(const std::string& line);

int runDump(const Options& o, const std::vector<std::string>& operands);
int runCheck(const Options& o, const std::vector<std::string>& operands);
int runMake(const Options& o, const std::vector<std::string>& operands);
int runInstall(const Options& o, const std::vector<std::string>& operands);
int runUpdate(const Options& o, const std::vector<std::string>& operands);
int runReplaced(const Options& o, const std::vector<std::string>& operands);

}  // namespace statfile
