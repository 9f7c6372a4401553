// What installing a statistics file over the one in place would cost: the
// records and days the tree would lose, the faults of the new file, and the
// days whose values it rewrites. statfile install refuses a file that loses
// anything or has faults, unless --force; a rewrite of history it takes, and says so.
#pragma once

#include "tools/common/stat_check.h"
#include "tools/statfile/far_days.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace statfile {

struct InstallJudgement {
    // Each a phrase for the refusal: "1 record fewer than the 250 in place".
    std::vector<std::string> losses;
    // What statfile check finds in the new file: "record 11 cut short (6 of its 28 bytes)".
    std::vector<std::string> faults;
    // Days that both files hold with other bytes.
    std::uint64_t rewrittenDays = 0;
    std::int32_t firstRewrittenDay = 0;
    // A day of the new file more than a year past today: the caller's to
    // look for (farDayOf), as the judgement itself knows no clock.
    std::optional<FarDay> farDay;

    bool refused() const { return !losses.empty() || !faults.empty() || farDay; }
};

// Each fault statfile check finds, as a phrase: "record 11 cut short (6 of its 28 bytes)".
std::vector<std::string> faultsOf(const toolcommon::StatFindings& findings);

// fresh is the file to install; old the bytes in place, none when there is no file.
InstallJudgement judgeInstall(const std::vector<std::uint8_t>& fresh, const std::optional<std::vector<std::uint8_t>>& old);

// What the judgement is of: a file installed whole, or an update merged into one.
enum class Change { Install, Update };

// The one line of a refusal of a file for target (as shown to the user).
std::string refusedChangeText(const InstallJudgement& j, const std::string& target, Change change = Change::Install);
// What --force overrode, for the line that reports the change.
std::string overriddenText(const InstallJudgement& j, Change change = Change::Install);
// "a rewrite of history: other values for 3 days (the first 2024-01-03)", empty when none.
std::string rewriteText(const InstallJudgement& j);

}  // namespace statfile
