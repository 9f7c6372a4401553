/*
 * Weighs a new statistics file against the one in place and puts the result into the sentences a
 * user reads. judgeInstall checks both files, has faultsOf phrase what is wrong with the new one,
 * then walks the days in place to count those missing and those with other values. The text
 * functions work from the InstallJudgement alone and read no file. Its farDay is left unset here,
 * so a caller that wants that check fills it in before asking refused().
 */
#include "tools/statfile/install_rules.h"

#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"

#include <cstring>
#include <map>

namespace statfile {

namespace {

using toolcommon::formatIsoDate;
using toolcommon::joined;
using toolcommon::say;
using toolcommon::sayCount;

// Each day of the file with its record's bytes; a day the file repeats keeps its last record.
std::map<std::int32_t, data::ByteSpan> recordsByDay(const std::vector<std::uint8_t>& file, std::uint64_t records) {
    // Assigning through the key lets a later record win: for the days 3, 5, 3 the map ends with
    // two entries, and day 3 has the bytes of record 2.
    std::map<std::int32_t, data::ByteSpan> days;
    const data::ByteSpan span = data::spanOf(file);
    for (std::uint64_t n = 0; n < records; ++n) days[data::recordDay(span, n)] = data::recordBytes(span, n);
    return days;
}

bool sameBytes(data::ByteSpan a, data::ByteSpan b) { return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0; }

// Calls visit(day, the new file's record of the day or null, the old one's)
// for each day of old, in rising order. Files whose days rise, as sound ones
// do, are walked side by side; others through their days looked up.
template <class Visit>
void forEachDayInPlace(const std::vector<std::uint8_t>& fresh, const toolcommon::StatFindings& f,
                       const std::vector<std::uint8_t>& old, const toolcommon::StatFindings& o, Visit visit) {
    // With days strictly rising in both files, k never has to move back, so one pass over each is
    // enough. Old days 2, 3, 5 against new days 2, 4, 5: day 3 moves k to the new 4, which is no
    // match and gives null, and day 5 moves it on to a match.
    if (f.disorder.empty() && o.disorder.empty()) {
        const data::ByteSpan now = data::spanOf(fresh), before = data::spanOf(old);
        std::uint64_t k = 0;
        for (std::uint64_t n = 0; n < o.recordCount; ++n) {
            const std::int32_t day = data::recordDay(before, n);
            while (k < f.recordCount && data::recordDay(now, k) < day) ++k;
            const data::ByteSpan match = data::recordBytes(now, k);
            visit(day, k < f.recordCount && data::recordDay(now, k) == day ? &match : nullptr, data::recordBytes(before, n));
        }
        return;
    }
    // One file out of order is enough to come here, as a forward walk could run past a day that
    // turns up later. A day the old file repeats is visited once.
    const auto freshDays = recordsByDay(fresh, f.recordCount);
    for (const auto& [day, bytes] : recordsByDay(old, o.recordCount)) {
        const auto at = freshDays.find(day);
        visit(day, at == freshDays.end() ? nullptr : &at->second, bytes);
    }
}

}  // namespace

std::vector<std::string> faultsOf(const toolcommon::StatFindings& f) {
    std::vector<std::string> faults;
    if (f.tooShort)
        faults.push_back(sayCount(f.size, "%1 byte, fewer than the %2 that BIGORDER and ORDER need",
                                  "%1 bytes, fewer than the %2 that BIGORDER and ORDER need", data::kMinStatFileSize));
    // Records are numbered from 0, so the count of whole ones is also the number of the cut one:
    // after 11 whole records, 0 to 10, it is record 11.
    if (f.cutBytes) faults.push_back(say("record %1 cut short (%2 of its 28 bytes)", f.wholeRecords, f.cutBytes));
    if (!f.disorder.empty()) {
        const toolcommon::DayStep& s = f.disorder.front();
        const std::string day = formatIsoDate(s.day), previous = formatIsoDate(s.previousDay);
        faults.push_back(f.disorder.size() == 1
                             ? say("days that repeat or fall, from record %1 (%2 after %3)", s.record, day, previous)
                             : say("days that repeat or fall, from record %1 (%2 after %3), %4 records in all", s.record, day,
                                   previous, f.disorder.size()));
    }
    return faults;
}

InstallJudgement judgeInstall(const std::vector<std::uint8_t>& fresh, const std::optional<std::vector<std::uint8_t>>& old) {
    InstallJudgement j;
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(fresh));
    j.faults = faultsOf(f);
    if (!old) return j;

    const toolcommon::StatFindings o = toolcommon::checkStatFile(data::spanOf(*old));
    // The count is judged apart from the days, since either can fall alone: an old file that
    // repeats a day may lose a record but no day, and a new file of equal length may lack a day.
    if (f.recordCount < o.recordCount)
        j.losses.push_back(sayCount(o.recordCount - f.recordCount, "%1 record fewer than the %2 in place",
                                    "%1 records fewer than the %2 in place", o.recordCount));
    std::uint64_t lacking = 0;
    std::int32_t firstLacking = 0;
    forEachDayInPlace(fresh, f, *old, o, [&](std::int32_t day, const data::ByteSpan* now, data::ByteSpan before) {
        if (!now) {
            if (lacking++ == 0) firstLacking = day;
        } else if (!sameBytes(*now, before)) {
            // A rewritten day goes into no list that refused() looks at, so it alone does not stop
            // an install. The days come in rising order, so the first one noted is the earliest.
            if (j.rewrittenDays++ == 0) j.firstRewrittenDay = day;
        }
    });
    if (lacking == 1) j.losses.push_back(say("1 day of the file in place missing (%1)", formatIsoDate(firstLacking)));
    if (lacking > 1)
        j.losses.push_back(say("%1 days of the file in place missing (the first %2)", lacking, formatIsoDate(firstLacking)));
    // A last day means something only where there is a record, hence the two counts. One cause may
    // give three phrases: a new file that lacks just the newest of the old days has a record
    // fewer, a day missing and an older last day.
    if (f.recordCount && o.recordCount && f.lastDay < o.lastDay)
        j.losses.push_back(say("its last day, %1, older than the %2 in place", formatIsoDate(f.lastDay), formatIsoDate(o.lastDay)));
    return j;
}

namespace {

// "record 3 holds the day 2104-01-04, ...", or for a day an update's source
// gives, "day.csv:12 gives the day 2104-01-04, ...".
std::string farDayPart(const FarDay& far) {
    return far.origin.empty() ? say("record %1 holds %2", far.record, farDayText(far))
                              : say("%1 gives %2", far.origin, farDayText(far));
}

}  // namespace

std::string refusedChangeText(const InstallJudgement& j, const std::string& target, Change change) {
    const bool install = change == Change::Install;
    // Each part a phrase of its own, its separators in it, as the language has them.
    std::string text = install ? say("not installed:") : say("not updated:");
    if (!j.losses.empty()) text += say(" %1 would lose data: %2;", target, joined(j.losses));
    // An update's faults are those of the file in place and of its sources, each named.
    if (!j.faults.empty())
        text += install ? say(" statfile check finds faults in it: %1;", joined(j.faults)) : say(" faults: %1;", joined(j.faults));
    // judgeInstall bears the warning out: once a file ending in 2104 is in place, a correct one
    // ending in 2024 lacks that day and has an older last day, and both are losses.
    if (j.farDay)
        text += say(" %1: a mistyped year? In place, it would make every correct update after it look like a loss of days;",
                    farDayPart(*j.farDay));
    return text + (install ? say(" %1 is left as it was (--force installs it all the same and keeps a copy of the file it replaces)",
                                 target)
                           : say(" %1 is left as it was (--force updates it all the same and keeps a copy of the file it replaces)",
                                 target));
}

std::string overriddenText(const InstallJudgement& j, Change change) {
    std::vector<std::string> all = j.losses;
    all.insert(all.end(), j.faults.begin(), j.faults.end());
    if (j.farDay) all.push_back(farDayPart(*j.farDay));
    return change == Change::Install ? say("installed by --force over: %1", joined(all)) : say("updated by --force over: %1", joined(all));
}

std::string rewriteText(const InstallJudgement& j) {
    const std::string first = formatIsoDate(j.firstRewrittenDay);
    if (j.rewrittenDays == 1) return say("a rewrite of history: other values for 1 day (%1)", first);
    if (j.rewrittenDays > 1) return say("a rewrite of history: other values for %1 days (the first %2)", j.rewrittenDays, first);
    return std::string();
}

}  // namespace statfile
