// BIGORDER, ORDER and FIRST: one call of the indicator, then what it
// returned, each bar's result and why each slot is what it is.
#include "tools/datahost/session.h"

#include "hostkit/record_builder.h"
#include "tools/common/messages.h"
#include "tools/common/number_text.h"
#include "tools/common/tool_main.h"
#include "tools/common/tool_files.h"
#include "tools/datahost/bar_file.h"
#include "tools/datahost/call_notes.h"
#include "tools/datahost/code_page.h"
#include "tools/datahost/result_table.h"
#include "tools/datahost/host_calls.h"
#include "tools/datahost/in_english.h"
#include "tools/datahost/shown_rows.h"
#include "tools/datahost/slot_reasons.h"
#include "tools/datahost/stat_chart.h"
#include "tools/datahost/svg_chart.h"
#include "tools/datahost/text_encoding.h"
#include "tools/common/stat_check.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datahost {

using toolcommon::Indicator;
using toolcommon::locateStatFile;
using toolcommon::StatLocation;
using toolcommon::wantedPeriod;

namespace {

using toolcommon::say;
using toolcommon::sayCount;
using toolcommon::UsageError;

std::string paramText(const std::optional<std::uint32_t>& p) {
    return p ? toolcommon::formatFloat32(*p) : say("not supplied");
}

// Takes the plug-in's own spelling of the path, hence the ANSI function. A directory counts as
// existing too.
bool exists(const std::string& ansiPath) { return GetFileAttributesA(ansiPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file's path as the user knows it, not the temporary run directory's.
std::string shownStatPath(const StatLocation& at) {
    return shownDataPath(at.relativePath(), fromCodePage(at.pluginPath, CP_ACP));
}

// What the plug-in finds for the code, by the same rules, and the likely fix
// when it finds nothing: the same code with or without the index flag.
StatFileState inspectStatFile(const std::string& code, bool index) {
    const auto at = locateStatFile(code, index);
    const auto other = locateStatFile(code, !index);
    if (!at) {
        StatFileState s;
        s.kind = StatFileState::NoMarket;
        s.shown = code;
        s.index = index;
        if (other) s.hint = toolcommon::otherKindHint(code, index, *other);
        return s;
    }
    const std::string shown = shownStatPath(*at);
    // The plug-in's own path, in the ANSI code page, as the plug-in opens it.
    const DWORD attributes = GetFileAttributesA(at->pluginPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        StatFileState s = statFileState(shown, std::nullopt);
        if (other && other->pluginPath != at->pluginPath && exists(other->pluginPath))
            s.hint = toolcommon::otherKindHint(code, index, *other);
        return s;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        StatFileState s;
        s.kind = StatFileState::NotAFile;
        s.shown = shown;
        return s;
    }
    return statFileState(shown, toolcommon::readFileBytes(fromCodePage(at->pluginPath, CP_ACP)));
}

// The chart into the file --svg names. A place the user may not write to (a
// read-only folder, or a file system mounted read-only, which Wine reports
// alike) is told with the fix: another place, or standard output.
void writeChartFile(const std::string& path, const std::string& svg) {
    try {
        toolcommon::writeOutput(path, svg);
    } catch (const toolcommon::FileError& e) {
        if (!toolsystem::accessDenied(e.error) && !toolsystem::readOnlyDisk(e.error)) throw;
        throw std::runtime_error(say("%1; this user may not write in %2 (a read-only folder, or a file system mounted "
                                     "read-only): give --svg a file in a folder you may write to, or - for standard output",
                                     e.what(), toolcommon::parentOf(path)));
    }
}

std::vector<std::int32_t> timesOf(const std::vector<hostkit::Bar>& bars) {
    std::vector<std::int32_t> times;
    for (const hostkit::Bar& b : bars) times.push_back(b.time);
    return times;
}

void writeChart(const Options& o, const BarFile& bars, const std::vector<std::uint32_t>& slots,
                const std::vector<std::size_t>& rows, const std::string& title) {
    std::vector<ChartPoint> points;
    for (const std::size_t i : rows) {
        ChartPoint p{barDate(bars.bars[i]), std::nullopt, std::nullopt};
        const float v = hostkit::bitsFloat(slots[i]);
        if (!untouched(slots[i]) && std::isfinite(v)) p.value = v;
        if (o.priceWord) {
            const float w = hostkit::bitsFloat(barWord(bars.bars[i], o.priceWord));
            if (std::isfinite(w)) p.price = w;
        }
        points.push_back(p);
    }
    ChartOptions chart;
    chart.title = title;
    chart.width = o.width;
    chart.height = o.height;
    if (o.priceWord) {
        const std::string word = "word" + std::to_string(o.priceWord);
        const auto mapped = o.wordColumns.find(o.priceWord);
        chart.priceLabel = mapped == o.wordColumns.end() ? word : mapped->second + " (" + word + ")";
    }
    writeChartFile(o.svg, svgChart(chart, points));
}

// The statistics file's own fields, which needs a file to draw.
void writeFieldsChart(const Options& o, const StatFileState* file) {
    if (!file || file->kind == StatFileState::NoMarket || file->kind == StatFileState::Missing ||
        file->kind == StatFileState::NotAFile)
        throw std::runtime_error(say("--svg-fields draws the statistics file's fields, and there is none: %1",
                                     file ? file->description() : say("no code given")));
    FieldsChart chart;
    chart.title = [&] {
        const InEnglish english;
        return *o.code + (o.index ? " (index)" : "") + ": " + file->description();
    }();
    chart.fields = o.svgFields;
    chart.pick = {o.from, o.to, o.last};
    chart.width = o.width;
    if (o.sized) chart.height = o.height;
    writeChartFile(o.svg, fieldsChart(chart, file->bytes));
}

// Which bars the output shows, for the "shown" line: "bars 491-500 (...) of 500".
std::string shownText(const std::vector<std::size_t>& rows, const std::vector<std::int32_t>& times) {
    return rows.empty() ? say("no bar of %1 lies in the days asked for", times.size()) : say("%1 of %2", barList(rows, times), times.size());
}

}  // namespace

int runIndicator(const Options& o, const Session& session) {
    const Indicator which = *o.which;
    // A code the host could not pass never reaches the call.
    if (o.code) {
        if (const auto problem = codeProblem(*o.code)) throw UsageError(*problem);
    }
    const std::int32_t period = o.period.value_or(wantedPeriod(which));
    std::optional<StatFileState> statFile;
    if (which != Indicator::First && o.code) statFile = inspectStatFile(*o.code, o.index);

    BarFile bars;
    std::string barsSource;
    std::vector<std::string> warnings;
    if (!o.bars.empty()) {
        bars = readBarFile(o.bars, o.wordColumns, o.columnAliases);
        noteIgnoredColumns(o.bars, bars.ignored);
        barsSource = shownPath(o.bars);
    } else {
        std::size_t leftOut = 0;
        if (statFile) bars.bars = barsFromRecords(statFile->bytes, &leftOut);
        barsSource = say("the statistics file's own days");
        if (leftOut)
            warnings.push_back(say("%1 of the file's days lie after 2038-01-19, which no bar time can hold; they are left out",
                                   leftOut));
    }
    const std::string barsText = sayCount(bars.bars.size(), "%2: %1 bar", "%2: %1 bars", barsSource);

    RecordArena arena;
    CallRecord record(arena.forBars(bars.bars.size()), o.code, o.index, period, o.params);
    record.builder.bars = bars.bars;
    const CallOutcome call = callIndicator(*session.dll, which, record);
    const std::vector<std::uint32_t> slots = record.builder.results();

    std::string callText = toolcommon::indicatorName(which);
    if (o.code)
        callText = o.index ? say("%1, code %2 (an index)", callText, *o.code) : say("%1, code %2 (not an index)", callText, *o.code);
    callText = say("%1, period type %2, param1 %3, param2 %4", callText, period, paramText(o.params[0]), paramText(o.params[1]));
    // In the run's language for the output, in English for a chart's title.
    auto returnedWords = [&] {
        const std::string n = std::to_string(call.returned);
        if (call.returned == -1)
            return say("%1 (refused: %2)", n, refusalReason(call.refusal, which, period, statFile ? &*statFile : nullptr));
        return which == Indicator::First ? say("%1 (the last bar's slot)", n) : n;
    };
    const std::string returnedText = returnedWords();

    std::optional<FieldPick> field;
    if (which != Indicator::First) field = fieldPick(which, o.params[0], o.params[1]);
    // Why each slot is what it is: a line a kind.
    std::vector<std::string> why;
    const std::vector<std::int32_t> times = timesOf(bars.bars);
    const RowPick pick{o.from, o.to, o.last};
    std::vector<std::int64_t> days;
    for (const std::int32_t t : times) days.push_back(data::barDayNumber(t));
    const std::vector<std::size_t> rows = shownRows(days, pick);
    // The notes tell of the bars shown alone.
    std::vector<bool> shown;
    if (pick.cuts()) {
        shown.assign(times.size(), false);
        for (const std::size_t i : rows) shown[i] = true;
    }
    if (call.returned == -1 && !rows.empty()) {
        why.push_back(sayCount(rows.size(), "%2: left as the host passed it: the call was refused",
                               "%2: left as the host passed them: the call was refused", barList(rows, times)));
    } else if (call.returned != -1) {
        if (field && !field->picked) warnings.push_back(field->note);
        const auto barNotes = barWarnings(bars.bars, statFile ? &*statFile : nullptr);
        warnings.insert(warnings.end(), barNotes.begin(), barNotes.end());
        if (which == Indicator::First) {
            std::vector<std::uint32_t> word7s;
            for (const hostkit::Bar& b : bars.bars) word7s.push_back(b.first);
            why = firstNotes(times, word7s, shown);
        } else if (statFile && statFile->kind == StatFileState::Usable) {
            const toolcommon::StatFindings findings = toolcommon::checkStatFile(data::spanOf(statFile->bytes));
            if (const auto days = fileDaysWarning(findings)) warnings.push_back(*days);
            WalkCall walk{&statFile->bytes, &findings, &times, &slots, field->picked};
            std::vector<data::WalkReason> reasons(times.size());
            data::walkBarsRef(data::spanOf(statFile->bytes), times.data(), times.size(), reasons.data());
            why = walkNotes(walk, reasons, shown);
            if (const auto mismatch = walkMismatch(walk, reasons)) warnings.push_back(*mismatch);
        }
    }

    // 1 tells a script that the plug-in refused the call.
    const int status = call.returned == -1 ? 1 : 0;

    if (!o.svgFields.empty()) {
        writeFieldsChart(o, statFile ? &*statFile : nullptr);
    } else if (!o.svg.empty()) {
        // Short enough for the chart: what was called, and what it read.
        std::string title = toolcommon::indicatorName(which) + (o.code ? " " + *o.code + (o.index ? " (index)" : "") : "");
        const InEnglish english;
        if (call.returned == -1)
            title += ": returned " + returnedWords();
        else if (field)
            title += ": " + (field->picked ? field->field : std::string("no field picked"));
        writeChart(o, bars, slots, rows, title);
    }

    // With the table or the chart on standard output, the rest goes to standard error.
    if (o.csv || o.svg == "-") {
        note(say("%1: returned %2", callText, returnedText));
        if (field && field->picked) note("field " + field->text());
        for (const std::string& w : warnings) warn(w);
        for (const std::string& w : why) note(w);
        if (pick.cuts()) note("shown: " + shownText(rows, times));
        if (o.csv) toolcommon::writeOutput("-", resultCsv(bars, slots, rows));
        return status;
    }
    for (const std::string& w : warnings) warn(w);
    std::printf("%s\n", session.dllLine.c_str());
    printField("call", callText);
    if (field) printField("field", field->text());
    printField("bars", barsText);
    if (statFile) printField("statistics", statFile->description());
    printField("returned", returnedText);
    for (const std::string& w : warnings) printField("warning", w);
    for (const std::string& w : why) printField("why", w);
    if (pick.cuts()) printField("shown", shownText(rows, times));
    if (!rows.empty()) {
        std::printf("\n%s", resultTable(bars, slots, rows).c_str());
        // The legend of the table's one mark, where it occurs.
        if (std::any_of(rows.begin(), rows.end(), [&](std::size_t i) { return untouched(slots[i]); }))
            std::printf("%s\n", say("\"-\": the call left the slot as the host passed it").c_str());
    }
    return status;
}

}  // namespace datahost
