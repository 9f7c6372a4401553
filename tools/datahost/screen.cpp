/*
 * Finds the statistics files a screen covers and turns what the calls returned into rows, a
 * ranking and CSV. A target from screenTargets gives each row its code and market; addResultRows
 * or addReasonRow appends to a list the caller owns, ranked can pick from that list, and screenCsv
 * writes it. A row's number is set only together with its value text, and ranked relies on that to
 * tell rows without a value apart.
 */
#include "tools/datahost/screen.h"

#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/number_text.h"
#include "tools/common/plugin_rules.h"
#include "tools/datahost/in_english.h"
#include "tools/datahost/result_table.h"
#include "tools/common/tool_files.h"
#include "daystat/civil_days.h"

#include <algorithm>
#include <stdexcept>

namespace datahost {

using toolcommon::locateStatFile;
using toolcommon::sameName;

std::vector<ScreenTarget> screenTargets(const std::string& dataTree, const std::vector<std::string>& markets) {
    std::vector<ScreenTarget> targets;
    for (const data::Market& m : data::kMarkets) {
        const std::string market = m.folder;
        // An empty list selects every market; a name that matches no folder selects nothing and
        // raises no error.
        if (!markets.empty() && std::none_of(markets.begin(), markets.end(), [&](const std::string& m) { return sameName(m, market); }))
            continue;
        const auto dir = toolcommon::subdirectoryNamed(dataTree, market);
        if (!dir) continue;
        const auto stat = toolcommon::subdirectoryNamed(dataTree + "/" + *dir, data::kStatFolder);
        if (!stat) continue;
        const std::string statDir = dataTree + "/" + *dir + "/" + *stat;
        for (const toolsystem::FolderEntry& e : toolcommon::listDirectory(statDir)) {
            const auto code = toolcommon::statFileCode(e.name);
            if (e.directory || !code) continue;
            ScreenTarget t;
            t.code = *code;
            t.directory = *dir;
            t.path = statDir + "/" + e.name;
            t.below = *dir + "/" + *stat + "/" + e.name;
            const InEnglish english;  // the reason goes into the CSV
            const toolcommon::FileReach reach = toolcommon::reachOfFile(t.code, market);
            t.index = reach.index;
            // A file that no code reaches still becomes a target, under its folder's market, so
            // that the caller can report the reason instead of losing the file.
            t.market = reach.kind == toolcommon::FileReach::Read ? reach.market : m.text;
            if (reach.kind != toolcommon::FileReach::Read) t.unreachable = "the plug-in never reads this file: " + reach.why;
            targets.push_back(t);
        }
    }
    return targets;
}

void addResultRows(const ScreenTarget& t, const CalledBars& bars, const ScreenPick& pick, std::vector<ScreenRow>& rows) {
    const std::optional<std::int64_t> lastDay =
        bars.count ? std::optional<std::int64_t>(data::barDayNumber(bars.time(bars.count - 1))) : std::nullopt;
    // The file's fault goes with every row of it: it may be why the value is what it is.
    auto withFileNote = [&](std::string reason) {
        if (bars.fileNote.empty()) return reason;
        return reason.empty() ? bars.fileNote : reason + "; " + bars.fileNote;
    };
    auto row = [&](std::size_t i) {
        hostkit::Bar bar;
        bar.time = bars.time(i);
        const std::uint32_t slot = bars.slot(i);
        ScreenRow r{t.code, t.market, barDate(bar), "", withFileNote(bars.reason ? bars.reason(i) : ""), std::nullopt,
                    lastDay};
        r.fileFault = !bars.fileNote.empty();
        // An untouched slot leaves value empty and number unset, but its row is still added.
        if (!untouched(slot)) {
            r.value = toolcommon::formatFloat32(slot);
            r.number = hostkit::bitsFloat(slot);
        }
        rows.push_back(r);
    };
    if (pick.day) {
        // Searched from the end, so that of several bars on the same day the last one is taken.
        // The decrement inside the test lets the unsigned i stop after 0, and a count of 0 skips
        // the loop.
        for (std::size_t i = bars.count; i-- > 0;) {
            if (data::barDayNumber(bars.time(i)) == *pick.day) return row(i);
        }
        std::string why = "no bar of that day";
        if (lastDay && *pick.day > *lastDay) why += ": the last bar is of " + toolcommon::formatIsoDate(*lastDay);
        rows.push_back({t.code, t.market, toolcommon::formatIsoDate(*pick.day), "", withFileNote(why), std::nullopt, lastDay,
                        !bars.fileNote.empty()});
        return;
    }
    if (bars.count == 0) {
        rows.push_back({t.code, t.market, "", "", "no bars", std::nullopt, std::nullopt});
        return;
    }
    // With 5 bars and last 2 this starts at i = 3; with 2 bars and last 5 it starts at 0, where a
    // plain subtraction would wrap around.
    for (std::size_t i = bars.count > pick.last ? bars.count - pick.last : 0; i < bars.count; ++i) row(i);
}

void addReasonRow(const ScreenTarget& t, const std::string& reason, std::vector<ScreenRow>& rows) {
    rows.push_back({t.code, t.market, "", "", reason, std::nullopt, std::nullopt});
}

std::vector<ScreenRow> ranked(const std::vector<ScreenRow>& rows, bool top, std::size_t count, std::size_t& leftOut) {
    std::vector<ScreenRow> out;
    for (const ScreenRow& r : rows)
        if (r.number) out.push_back(r);
    // Counted before the cut below, so rows dropped by count are not included.
    leftOut = rows.size() - out.size();
    // A stable sort keeps rows of equal value in their incoming order.
    std::stable_sort(out.begin(), out.end(), [&](const ScreenRow& a, const ScreenRow& b) {
        return top ? *a.number > *b.number : *a.number < *b.number;
    });
    if (out.size() > count) out.resize(count);
    return out;
}

std::string screenCsv(const std::vector<ScreenRow>& rows) {
    std::string out = "code,market,date,value,reason\n";
    out.reserve(rows.size() * 40);
    for (const ScreenRow& r : rows) {
        out += toolcommon::csvField(r.code);
        // Only code and reason go through csvField; these three are written as they are, so they
        // must hold no comma, quote or line break.
        for (const std::string* field : {&r.market, &r.date, &r.value}) (out += ',') += *field;
        out += ',';
        out += toolcommon::csvField(r.reason);
        out += '\n';
    }
    return out;
}

}  // namespace datahost
