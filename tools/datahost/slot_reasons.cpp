#include "tools/datahost/slot_reasons.h"

#include "daystat/day_stat_file.h"
#include "hostkit/record_builder.h"
#include "tools/common/civil_date.h"
#include "tools/common/stat_check.h"

#include <algorithm>

namespace datahost {

namespace {

using Kind = data::WalkReason::Kind;

std::int32_t dayOf(std::int32_t time) { return data::barDayNumber(time); }
using toolcommon::formatIsoDate;

bool leftAlone(Kind k) { return data::WalkReason{k, 0}.leftAlone(); }
bool zero(Kind k) { return data::WalkReason{k, 0}.zero(); }

// How the file's days go wrong, for the words of LeftOutOfSteps.
std::string disorderWords(const toolcommon::StatFindings& f) {
    bool repeats = false, falls = false;
    for (const auto& s : f.disorder) (s.day == s.previousDay ? repeats : falls) = true;
    return repeats && falls ? "the file's days repeat and fall" : falls ? "the file's days fall" : "the file repeats a day";
}

// "left as the host passed it" or "them", after the bar list.
std::string leftWords(std::size_t count) {
    return count == 1 ? "left as the host passed it" : "left as the host passed them";
}

// The words for one kind: what the slot got and why.
std::string kindWords(Kind kind, std::size_t count, const WalkCall& call) {
    const toolcommon::StatFindings& f = *call.findings;
    switch (kind) {
        case Kind::Paired:
            return leftWords(count) + (count == 1 ? ": paired with the record of its day" : ": paired with the records of their days") +
                   ", but the parameters pick no field";
        case Kind::PairedCutShort:
            return "values from a record cut short: record " + std::to_string(f.recordCount - 1) + " keeps " +
                   std::to_string(f.cutBytes) + " of its 28 bytes, and the fields past them read 0";
        case Kind::PairedNoBytes:
            return "values from no bytes at all: past the end of the data every record reads day 0 (1970-01-01), "
                   "which pairs with the bar, and every field reads 0";
        case Kind::ZeroOlder: return "given 0: older than the record under the walk's cursor (no record of that day there)";
        case Kind::ZeroBarRepeated: return "given 0: a bar day given twice (the bar before took the day's record)";
        case Kind::LeftPastEnd:
            return leftWords(count) + ": past the file's last record" + (f.recordCount ? ", of " + formatIsoDate(f.lastDay) : std::string());
        case Kind::LeftSkippedToNewer:
            return leftWords(count) + ": the walk skipped to a newer record (the file has no record of that day there)";
        case Kind::LeftOutOfSteps:
            return leftWords(count) + ": " + disorderWords(f) + ", so the walk's skip ran out of steps before that day";
    }
    return "";
}

// The kind a slot shows: a paired bar whose field is none is left alone too.
bool slotLeftAlone(const WalkCall& call, Kind k) {
    return leftAlone(k) || (!call.fieldPicked && !zero(k));
}

}  // namespace

std::string barList(const std::vector<std::size_t>& bars, const std::vector<std::int32_t>& barTimes) {
    constexpr std::size_t kRunsShown = 4;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t b : bars) {
        if (!runs.empty() && runs.back().second + 1 == b)
            runs.back().second = b;
        else
            runs.push_back({b, b});
    }
    std::string out = bars.size() == 1 ? "bar " : "bars ";
    std::size_t shownBars = 0;
    for (std::size_t k = 0; k < runs.size() && k < kRunsShown; ++k) {
        const auto [first, last] = runs[k];
        shownBars += last - first + 1;
        if (k > 0) out += k + 1 == runs.size() ? " and " : ", ";
        out += std::to_string(first + 1);
        const std::string from = formatIsoDate(dayOf(barTimes[first]));
        if (first == last) {
            out += " (" + from + ")";
        } else {
            out += "-" + std::to_string(last + 1) + " (" + from + " to " + formatIsoDate(dayOf(barTimes[last])) + ")";
        }
    }
    if (shownBars < bars.size()) out += " and " + std::to_string(bars.size() - shownBars) + " more";
    return out;
}

std::vector<std::string> walkNotes(const WalkCall& call, const std::vector<data::WalkReason>& reasons,
                                   const std::vector<bool>& shown) {
    // Each kind once; a bar has one kind.
    static const Kind kOrder[] = {Kind::LeftPastEnd,     Kind::LeftSkippedToNewer, Kind::LeftOutOfSteps, Kind::Paired,
                                  Kind::ZeroOlder,       Kind::ZeroBarRepeated,    Kind::PairedCutShort,
                                  Kind::PairedNoBytes};
    std::vector<std::pair<std::size_t, std::string>> lines;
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
            if (noted && (shown.empty() || shown[i])) bars.push_back(i);
        }
        if (!bars.empty()) lines.push_back({bars.front(), barList(bars, *call.barTimes) + ": " + kindWords(kind, bars.size(), call)});
    }
    // In the order of the bars they begin with, as the table reads.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& line : lines) out.push_back(std::move(line.second));
    return out;
}

std::optional<std::string> walkMismatch(const WalkCall& call, const std::vector<data::WalkReason>& reasons) {
    std::vector<std::size_t> bars;
    for (std::size_t i = 0; i < reasons.size() && i < call.slots->size(); ++i) {
        const std::uint32_t slot = (*call.slots)[i];
        const Kind k = reasons[i].kind;
        const bool untouched = slot == hostkit::kUntouched;
        const bool wrong = slotLeftAlone(call, k) ? !untouched : zero(k) ? slot != 0 : untouched;
        if (wrong) bars.push_back(i);
    }
    if (bars.empty()) return std::nullopt;
    return barList(bars, *call.barTimes) + ": the slot" + (bars.size() == 1 ? " is not" : "s are not") +
           " what the walk's rules give (" + (slotLeftAlone(call, reasons[bars[0]].kind) ? "left alone"
                                              : zero(reasons[bars[0]].kind)           ? "0"
                                                                                      : "a value") +
           " for bar " + std::to_string(bars[0] + 1) + "): this DLL pairs bars with records in another way";
}

std::string slotReasonText(const WalkCall& call, const std::vector<data::WalkReason>& reasons, std::size_t bar) {
    const Kind k = reasons.at(bar).kind;
    if (k == Kind::Paired && call.fieldPicked) return "";
    // A paired bar that got no value is told as such, whatever its record.
    return kindWords(slotLeftAlone(call, k) && !leftAlone(k) ? Kind::Paired : k, 1, call);
}

std::vector<std::string> firstNotes(const std::vector<std::int32_t>& barTimes, const std::vector<std::uint32_t>& word7s,
                                    const std::vector<bool>& shown) {
    std::vector<std::string> out;
    if (barTimes.empty()) return out;
    const std::size_t last = barTimes.size() - 1;
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < last; ++i)
        if (shown.empty() || shown[i]) others.push_back(i);
    if (!others.empty())
        out.push_back(barList(others, barTimes) + ": " + leftWords(others.size()) + ": FIRST writes only the last bar's slot");
    if (!shown.empty() && !shown[last]) return out;
    const auto found = std::find_if(word7s.begin(), word7s.end(), [](std::uint32_t bits) {
        return static_cast<double>(hostkit::bitsFloat(bits)) > 1e-7;
    });
    const std::string lastBar = barList({last}, barTimes);
    if (found == word7s.end())
        out.push_back(lastBar + ": " + leftWords(1) + ": no bar's word7 lies above 1e-7");
    else
        out.push_back(lastBar + ": word7 of bar " + std::to_string(found - word7s.begin() + 1) +
                      ", the first above 1e-7");
    return out;
}

std::optional<std::string> fileDaysWarning(const toolcommon::StatFindings& f) {
    if (f.disorder.empty()) return std::nullopt;
    std::size_t repeats = 0, falls = 0;
    const toolcommon::DayStep* firstRepeat = nullptr;
    const toolcommon::DayStep* firstFall = nullptr;
    for (const auto& s : f.disorder) {
        if (s.day == s.previousDay) {
            if (!repeats++) firstRepeat = &s;
        } else if (!falls++) {
            firstFall = &s;
        }
    }
    auto more = [](std::size_t count) { return count > 1 ? " and " + std::to_string(count - 1) + " more" : std::string(); };
    std::string out = "the statistics file's days do not rise from record to record:";
    if (firstRepeat)
        out += " record " + std::to_string(firstRepeat->record) + " repeats " + formatIsoDate(firstRepeat->day) + more(repeats);
    if (firstFall)
        out += std::string(firstRepeat ? ";" : "") + " record " + std::to_string(firstFall->record) + " falls back to " +
               formatIsoDate(firstFall->day) + " after " + formatIsoDate(firstFall->previousDay) + more(falls);
    return out + "; the walk expects them rising, so bars after that may get 0 or nothing";
}

}  // namespace datahost
