#include "tools/statfile/far_days.h"

#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"
#include "tools/system/file_calls.h"

namespace statfile {

std::int32_t today() {
    const std::int64_t ns = toolsystem::fileCalls.now();
    constexpr std::int64_t kNsPerDay = 86400LL * 1000000000LL;
    return static_cast<std::int32_t>(ns >= 0 ? ns / kNsPerDay : -((-ns + kNsPerDay - 1) / kNsPerDay));
}

std::optional<FarDay> farDayOf(const std::vector<std::uint8_t>& file, std::int32_t now) {
    toolcommon::CivilDate next = toolcommon::civilFromDays(now);
    ++next.year;
    if (next.month == 2 && next.day == 29) next = {next.year, 3, 1};
    const std::int64_t bound = toolcommon::daysFromCivil(next);
    const data::ByteSpan span = data::spanOf(file);
    // A record cut short counts too: the plug-in reads its missing bytes as 0.
    const std::uint64_t records = toolcommon::recordLayout(file.size()).count;
    for (std::uint64_t n = 0; n < records; ++n) {
        const std::int32_t day = data::recordDay(span, n);
        if (day > bound) return FarDay{n, day, now};
    }
    return std::nullopt;
}

std::string farDayText(const FarDay& far) {
    return toolcommon::say("the day %1, more than a year past today (%2)", toolcommon::formatIsoDate(far.day),
                           toolcommon::formatIsoDate(far.today));
}

}  // namespace statfile
