/*
 * Puts into words why the result slots of a call hold what they do. The caller brings one reason
 * per bar: walkNotes gathers them by kind into lines, slotReasonText words a single bar, and both
 * take their text from kindWords, while walkMismatch holds the same reasons against the slots the
 * DLL left. firstNotes works from the word7 values instead, and fileDaysWarning from the file's
 * findings alone. WalkCall only points at its data, so what a function reads through it must be
 * set and stay alive during the call.
 */
#include "tools/datahost/slot_reasons.h"

#include "daystat/day_stat_file.h"
#include "hostkit/record_builder.h"
#include "tools/common/civil_date.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"

#include <algorithm>

namespace datahost {

namespace {

using Kind = data::WalkReason::Kind;
using toolcommon::say;
using toolcommon::sayCount;

std::int32_t dayOf(std::int32_t time) { return data::barDayNumber(time); }
using toolcommon::formatIsoDate;

// Asks a throwaway WalkReason, so that the rule of which kinds count as left alone is not written
// out a second time here.
bool leftAlone(Kind k) { return data::WalkReason{k, 0}.leftAlone(); }
bool zero(Kind k) { return data::WalkReason{k, 0}.zero(); }

// How the file's days go wrong, for the words of LeftOutOfSteps.
std::string disorderWords(const toolcommon::StatFindings& f) {
    bool repeats = false, falls = false;
    // An entry with the same day as the one before it sets `repeats`, any other sets `falls`.
    for (const auto& s : f.disorder) (s.day == s.previousDay ? repeats : falls) = true;
    return repeats && falls ? say("the file's days repeat and fall") : falls ? say("the file's days fall") : say("the file repeats a day");
}

// The words for one kind: what the slot got and why.
std::string kindWords(Kind kind, std::size_t count, const WalkCall& call) {
    // The texts given to sayCount number their own arguments from %2, those given to say from %1.
    const toolcommon::StatFindings& f = *call.findings;
    switch (kind) {
        case Kind::Paired:
            return sayCount(count, "left as the host passed it: paired with the record of its day, but the parameters pick no field",
                            "left as the host passed them: paired with the records of their days, but the parameters pick no field");
        case Kind::PairedCutShort:
            // The cut record is the last one and records are numbered from 0: with a recordCount
            // of 5 it is record 4.
            return say("values from a record cut short: record %1 keeps %2 of its 28 bytes, and the fields past them read 0",
                       f.recordCount - 1, f.cutBytes);
        case Kind::PairedNoBytes:
            return say("values from no bytes at all: past the end of the data every record reads day 0 (1970-01-01), "
                       "which pairs with the bar, and every field reads 0");
        case Kind::ZeroOlder: return say("given 0: older than the record under the walk's cursor (no record of that day there)");
        case Kind::ZeroBarRepeated: return say("given 0: a bar day given twice (the bar before took the day's record)");
        case Kind::LeftPastEnd:
            // Without a record there is no last day to name, so an empty file gets the shorter
            // words.
            if (!f.recordCount)
                return sayCount(count, "left as the host passed it: past the file's last record",
                                "left as the host passed them: past the file's last record");
            return sayCount(count, "left as the host passed it: past the file's last record, of %2",
                            "left as the host passed them: past the file's last record, of %2", formatIsoDate(f.lastDay));
        case Kind::LeftSkippedToNewer:
            return sayCount(count, "left as the host passed it: the walk skipped to a newer record (the file has no record of that day there)",
                            "left as the host passed them: the walk skipped to a newer record (the file has no record of that day there)");
        case Kind::LeftOutOfSteps:
            return sayCount(count, "left as the host passed it: %2, so the walk's skip ran out of steps before that day",
                            "left as the host passed them: %2, so the walk's skip ran out of steps before that day", disorderWords(f));
    }
    // Reached only by a kind the switch does not name. A new kind needs its words above and a
    // place in walkNotes' kOrder, or its bars get no note.
    return "";
}

// The kind a slot shows: a paired bar whose field is none is left alone too.
bool slotLeftAlone(const WalkCall& call, Kind k) {
    // With no field picked every kind but the zero ones counts as left alone, cut records and
    // missing bytes included; the zero kinds are still expected to write their 0.
    return leftAlone(k) || (!call.fieldPicked && !zero(k));
}

}  // namespace

std::string barList(const std::vector<std::size_t>& bars, const std::vector<std::int32_t>& barTimes) {
    constexpr std::size_t kRunsShown = 4;
    // First and last index of each run, both included. Indices 3, 4 and 8 give (3,4) and (8,8),
    // which print as 4-5 and 9. The indices must rise, as only the latest run can grow.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t b : bars) {
        if (!runs.empty() && runs.back().second + 1 == b)
            runs.back().second = b;
        else
            runs.push_back({b, b});
    }
    std::string list;
    std::size_t shownBars = 0;
    for (std::size_t k = 0; k < runs.size() && k < kRunsShown; ++k) {
        const auto [first, last] = runs[k];
        shownBars += last - first + 1;
        const std::string from = formatIsoDate(dayOf(barTimes[first]));
        const std::string run = first == last ? say("%1 (%2)", first + 1, from)
                                              : say("%1-%2 (%3 to %4)", first + 1, last + 1, from, formatIsoDate(dayOf(barTimes[last])));
        // "and" goes before a run only if it is the last of all runs, not merely the last one
        // shown. A list that is cut keeps its commas, so that the one "and" is left for the count
        // of the rest.
        list = k == 0 ? run : k + 1 == runs.size() ? say("%1 and %2", list, run) : say("%1, %2", list, run);
    }
    // Counts bars, not runs: six bars that lie apart show four and end "and 2 more".
    if (shownBars < bars.size()) list = say("%1 and %2 more", list, bars.size() - shownBars);
    return sayCount(bars.size(), "bar %2", "bars %2", list);
}

std::vector<std::string> walkNotes(const WalkCall& call, const std::vector<data::WalkReason>& reasons,
                                   const std::vector<bool>& shown) {
    // Each kind once; a bar has one kind.
    static const Kind kOrder[] = {Kind::LeftPastEnd,     Kind::LeftSkippedToNewer, Kind::LeftOutOfSteps, Kind::Paired,
                                  Kind::ZeroOlder,       Kind::ZeroBarRepeated,    Kind::PairedCutShort,
                                  Kind::PairedNoBytes};
    // Each line is kept with the index of its first bar, which the sort below needs.
    std::vector<std::pair<std::size_t, std::string>> lines;
    // One pass over all reasons for each kind. With no field picked, the pass for Paired also
    // collects the cut and byteless records, so bars 1 (Paired) and 2 (PairedCutShort) share one
    // line.
    for (Kind kind : kOrder) {
        std::vector<std::size_t> bars;
        for (std::size_t i = 0; i < reasons.size(); ++i) {
            const Kind k = reasons[i].kind;
            // Paired bars get a note of their own only where no field is picked;
            // records cut short and no bytes give no values then either.
            const bool noted = kind == Kind::Paired
                                   ? !call.fieldPicked && (k == Kind::Paired || k == Kind::PairedCutShort ||
                                                           k == Kind::PairedNoBytes)
                                   : k == kind && (call.fieldPicked || leftAlone(k) || zero(k));
            // An empty `shown` means every bar; otherwise it needs an entry for each reason, as it
            // is indexed by bar.
            if (noted && (shown.empty() || shown[i])) bars.push_back(i);
        }
        if (!bars.empty()) lines.push_back({bars.front(), say("%1: %2", barList(bars, *call.barTimes), kindWords(kind, bars.size(), call))});
    }
    // In the order of the bars they begin with, as the table reads.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& line : lines) out.push_back(std::move(line.second));
    return out;
}

// Sorts each bar into one of three expectations: slot untouched, slot 0, or slot written with some
// value. The value itself is not compared, so a wrong number from a record is not reported here.
std::optional<std::string> walkMismatch(const WalkCall& call, const std::vector<data::WalkReason>& reasons) {
    std::vector<std::size_t> bars;
    for (std::size_t i = 0; i < reasons.size() && i < call.slots->size(); ++i) {
        const std::uint32_t slot = (*call.slots)[i];
        const Kind k = reasons[i].kind;
        // A slot that still holds kUntouched is taken as one the call did not write.
        const bool untouched = slot == hostkit::kUntouched;
        // The order matters: slotLeftAlone is asked first, as it also covers paired bars when no
        // field is picked, which would otherwise be expected to hold a value.
        const bool wrong = slotLeftAlone(call, k) ? !untouched : zero(k) ? slot != 0 : untouched;
        if (wrong) bars.push_back(i);
    }
    if (bars.empty()) return std::nullopt;
    // The bars listed may have had different expectations; the message gives that of the first
    // alone and names its bar.
    const Kind first = reasons[bars[0]].kind;
    const std::string expected = slotLeftAlone(call, first) ? say("left alone") : zero(first) ? std::string("0") : say("a value");
    return sayCount(bars.size(),
                    "%2: the slot is not what the walk's rules give (%3 for bar %4): this DLL pairs bars with records in another way",
                    "%2: the slots are not what the walk's rules give (%3 for bar %4): this DLL pairs bars with records in another way",
                    barList(bars, *call.barTimes), expected, bars[0] + 1);
}

std::string slotReasonText(const WalkCall& call, const std::vector<data::WalkReason>& reasons, std::size_t bar) {
    const Kind k = reasons.at(bar).kind;
    // A paired bar with a field picked holds simply its record's value, which needs no reason.
    if (k == Kind::Paired && call.fieldPicked) return "";
    // A paired bar that got no value is told as such, whatever its record.
    return kindWords(slotLeftAlone(call, k) && !leftAlone(k) ? Kind::Paired : k, 1, call);
}

std::vector<std::string> firstNotes(const std::vector<std::int32_t>& barTimes, const std::vector<std::uint32_t>& word7s,
                                    const std::vector<bool>& shown) {
    std::vector<std::string> out;
    if (barTimes.empty()) return out;
    // The return above keeps this from wrapping round on an empty list.
    const std::size_t last = barTimes.size() - 1;
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < last; ++i)
        if (shown.empty() || shown[i]) others.push_back(i);
    if (!others.empty())
        out.push_back(sayCount(others.size(), "%2: left as the host passed it: FIRST writes only the last bar's slot",
                               "%2: left as the host passed them: FIRST writes only the last bar's slot", barList(others, barTimes)));
    // Only the note is dropped when the last bar is not shown.
    if (!shown.empty() && !shown[last]) return out;
    // Searches all bars, shown or not, since the call saw them all. The float is widened to double
    // before it is compared, and a NaN fails the comparison and is passed over.
    const auto found = std::find_if(word7s.begin(), word7s.end(), [](std::uint32_t bits) {
        return static_cast<double>(hostkit::bitsFloat(bits)) > 1e-7;
    });
    const std::string lastBar = barList({last}, barTimes);
    if (found == word7s.end())
        out.push_back(say("%1: left as the host passed it: no bar's word7 lies above 1e-7", lastBar));
    else
        out.push_back(say("%1: word7 of bar %2, the first above 1e-7", lastBar, found - word7s.begin() + 1));
    return out;
}

std::optional<std::string> fileDaysWarning(const toolcommon::StatFindings& f) {
    if (f.disorder.empty()) return std::nullopt;
    std::size_t repeats = 0, falls = 0;
    const toolcommon::DayStep* firstRepeat = nullptr;
    const toolcommon::DayStep* firstFall = nullptr;
    for (const auto& s : f.disorder) {
        // The post-increment is zero only at the first entry of its sort, so the pointer stays on
        // that one while the count goes on. The pointers lead into f.disorder.
        if (s.day == s.previousDay) {
            if (!repeats++) firstRepeat = &s;
        } else if (!falls++) {
            firstFall = &s;
        }
    }
    // The count includes the record already named: three repeats read as the first "and 2 more".
    auto more = [](const std::string& part, std::size_t count) { return count > 1 ? say("%1 and %2 more", part, count - 1) : part; };
    std::string repeat, fall;
    if (firstRepeat) repeat = more(say("record %1 repeats %2", firstRepeat->record, formatIsoDate(firstRepeat->day)), repeats);
    if (firstFall)
        fall = more(say("record %1 falls back to %2 after %3", firstFall->record, formatIsoDate(firstFall->day),
                        formatIsoDate(firstFall->previousDay)),
                    falls);
    if (firstRepeat && firstFall)
        return say("the statistics file's days do not rise from record to record: %1; %2; the walk expects them rising, so bars "
                   "after that may get 0 or nothing",
                   repeat, fall);
    // Just one of the two was found here, as the list is not empty and each entry counts as one or
    // the other.
    return say("the statistics file's days do not rise from record to record: %1; the walk expects them rising, so bars after "
               "that may get 0 or nothing",
               firstRepeat ? repeat : fall);
}

}  // namespace datahost
