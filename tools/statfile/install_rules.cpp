#include "tools/statfile/install_rules.h"

#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/number_text.h"
#include "tools/common/stat_check.h"

#include <cstring>
#include <map>

namespace statfile {

namespace {

using toolcommon::joined;

using toolcommon::formatIsoDate;

// "3 days of the file in place missing (the first 2024-01-03)", "1 day ... (2024-01-03)"
std::string daysText(std::uint64_t n, const char* what, std::int32_t first) {
    return toolcommon::countText(n, "day", "days") + what + " (" + (n == 1 ? "" : "the first ") + formatIsoDate(first) + ")";
}

// Each day of the file with its record's bytes; a day the file repeats keeps its last record.
std::map<std::int32_t, data::ByteSpan> recordsByDay(const std::vector<std::uint8_t>& file, std::uint64_t records) {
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
    const auto freshDays = recordsByDay(fresh, f.recordCount);
    for (const auto& [day, bytes] : recordsByDay(old, o.recordCount)) {
        const auto at = freshDays.find(day);
        visit(day, at == freshDays.end() ? nullptr : &at->second, bytes);
    }
}

}  // namespace

std::vector<std::string> faultsOf(const toolcommon::StatFindings& f) {
    std::vector<std::string> faults;
    if (f.tooShort) faults.push_back(toolcommon::countText(f.size, "byte", "bytes") + ", fewer than the " + std::to_string(data::kMinStatFileSize) + " that BIGORDER and ORDER need");
    if (f.cutBytes)
        faults.push_back("record " + std::to_string(f.wholeRecords) + " cut short (" + std::to_string(f.cutBytes) +
                           " of its 28 bytes)");
    if (!f.disorder.empty()) {
        const toolcommon::DayStep& s = f.disorder.front();
        faults.push_back(std::string("days that repeat or fall, from record ") + std::to_string(s.record) + " (" +
                           formatIsoDate(s.day) + " after " + formatIsoDate(s.previousDay) + ")" +
                           (f.disorder.size() > 1 ? ", " + toolcommon::countText(f.disorder.size(), "record", "records") + " in all" : ""));
    }
    return faults;
}

InstallJudgement judgeInstall(const std::vector<std::uint8_t>& fresh, const std::optional<std::vector<std::uint8_t>>& old) {
    InstallJudgement j;
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(fresh));
    j.faults = faultsOf(f);
    if (!old) return j;

    const toolcommon::StatFindings o = toolcommon::checkStatFile(data::spanOf(*old));
    if (f.recordCount < o.recordCount)
        j.losses.push_back(toolcommon::countText(o.recordCount - f.recordCount, "record", "records") + " fewer than the " +
                           std::to_string(o.recordCount) + " in place");
    std::uint64_t lacking = 0;
    std::int32_t firstLacking = 0;
    forEachDayInPlace(fresh, f, *old, o, [&](std::int32_t day, const data::ByteSpan* now, data::ByteSpan before) {
        if (!now) {
            if (lacking++ == 0) firstLacking = day;
        } else if (!sameBytes(*now, before)) {
            if (j.rewrittenDays++ == 0) j.firstRewrittenDay = day;
        }
    });
    if (lacking) j.losses.push_back(daysText(lacking, " of the file in place missing", firstLacking));
    if (f.recordCount && o.recordCount && f.lastDay < o.lastDay)
        j.losses.push_back("its last day, " + formatIsoDate(f.lastDay) + ", older than the " + formatIsoDate(o.lastDay) + " in place");
    return j;
}

namespace {

struct ChangeWords {
    const char* refused;  // "not installed:"
    const char* faults;   // what the faults are faults of
    const char* forced;   // "installs": what --force does
    const char* overridden;
};

const ChangeWords& wordsOf(Change change) {
    static const ChangeWords install{"not installed:", "statfile check finds faults in it:", "installs", "installed by --force over: "};
    // An update's faults are those of the file in place and of its sources, each named.
    static const ChangeWords update{"not updated:", "faults:", "updates", "updated by --force over: "};
    return change == Change::Install ? install : update;
}

}  // namespace

std::string refusedChangeText(const InstallJudgement& j, const std::string& target, Change change) {
    const ChangeWords& w = wordsOf(change);
    std::string text = w.refused;
    if (!j.losses.empty()) text += " " + target + " would lose data: " + joined(j.losses) + ";";
    if (!j.faults.empty()) text += std::string(" ") + w.faults + " " + joined(j.faults) + ";";
    if (j.farDay)
        text += " record " + std::to_string(j.farDay->record) + " holds " + farDayText(*j.farDay) +
                ": a mistyped year? In place, it would make every correct update after it look like a loss of days;";
    return text + " " + target + " is left as it was (--force " + w.forced +
           " it all the same and keeps a copy of the file it replaces)";
}

std::string overriddenText(const InstallJudgement& j, Change change) {
    std::vector<std::string> all = j.losses;
    all.insert(all.end(), j.faults.begin(), j.faults.end());
    if (j.farDay) all.push_back("record " + std::to_string(j.farDay->record) + " holds " + farDayText(*j.farDay));
    return wordsOf(change).overridden + joined(all);
}

std::string rewriteText(const InstallJudgement& j) {
    return j.rewrittenDays ? "a rewrite of history: other values for " + daysText(j.rewrittenDays, "", j.firstRewrittenDay) : std::string();
}

}  // namespace statfile
