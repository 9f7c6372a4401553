// Putting statistics files into a host's data tree while the host runs. Each
// new file is written beside its target and renamed over it in one step, so a
// call reads the old bytes or the new, never a mix and never no file; where
// readers keep the old file held for seconds, so that it cannot be replaced,
// it is moved aside, the new one renamed in and the old one deleted, retried
// briefly. A failure leaves the old file in place.
#pragma once

#include "tools/statfile/install_rules.h"

#include <cstdint>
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

// The folder below the root, beside the data tree, that keeps what installs replace:
// "statfile-replaced".
extern const char* const kKeptFolder;

// Installs bytes as the statistics file of code (an index when index is set)
// below root, which holds the host's data directory. Throws std::runtime_error
// for a code of no market, for a file that would lose what the file in place
// holds or that has faults (unless force), and for a failure, the old file
// then left as it was. The bytes of a file replaced by force, or whose days
// the new one rewrites, are kept below root/kKeptFolder first.
InstallResult installStatFile(const std::string& root, const std::string& code, bool index,
                              const std::vector<std::uint8_t>& bytes, bool force = false);

}  // namespace statfile
