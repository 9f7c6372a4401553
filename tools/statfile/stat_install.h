// Putting statistics files into a host's data tree while the host runs. Each
// new file is written beside its target and renamed over it in one step, so a
// call reads the old bytes or the new, never a mix and never no file; where
// readers keep the old file held for seconds, so that it cannot be replaced,
// it is moved aside, the new one renamed in and the old one deleted, retried
// briefly. A failure leaves the old file in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace statfile {

struct InstallResult {
    std::string target;    // below the root: "data/sh/DAYSTAT/600000.DAT" as the tree spells it
    bool replaced = false;  // there was a file before
    bool unchanged = false;  // with the same bytes: left as it was
    std::vector<std::uint8_t> old;  // its bytes
    std::string note;       // something the user should know, or empty
};

// Installs bytes as the statistics file of code (an index when index is set)
// below root, which holds the host's data directory. Throws std::runtime_error
// for what the plug-in would refuse (a code of no market, fewer than 34
// bytes) and for a failure, the old file then left as it was.
InstallResult installStatFile(const std::string& root, const std::string& code, bool index,
                              const std::vector<std::uint8_t>& bytes);

}  // namespace statfile
