// datahost: the stand-in host. Loads a DATA.dll, runs one export the way the
// host does, and shows what the call returned and wrote; or runs one
// indicator over every instrument of the data tree, as the host's screen does.
//
// The plug-in finds statistics files below the directory of the running
// program, as it does inside the host (data\sh\DAYSTAT\<code>.DAT and so on),
// so the data tree used is the one beside datahost.exe. The wrapper script
// beside this file runs it against another tree without writing into it.
//
// Exit status: 0 when the calls ran, whatever they returned; 2 for bad usage
// or input, or a DLL that is not the plug-in or misbehaves, with one line on
// standard error.
#include "tools/datahost/bar_file.h"
#include "tools/datahost/call_notes.h"
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/cli_args.h"
#include "hostkit/dll_client.h"
#include "hostkit/host_memory.h"
#include "tools/common/number_text.h"
#include "tools/datahost/pe_check.h"
#include "tools/common/plugin_rules.h"
#include "hostkit/record_builder.h"
#include "tools/datahost/result_table.h"
#include "tools/datahost/screen.h"
#include "tools/datahost/screen_run.h"
#include "tools/datahost/svg_chart.h"
#include "tools/common/tool_files.h"
#include "tools/common/tool_main.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: datahost [--dll PATH] COMMAND ...\n"
    "  datahost BIGORDER --code CODE [--index] [--param1 X] [--param2 X] [--bars FILE] [--csv] [--svg FILE]\n"
    "  datahost ORDER    --code CODE [--index] [--param1 X] [--bars FILE] [--csv] [--svg FILE]\n"
    "  datahost FIRST    --bars FILE [--code CODE] [--index] [--param1 X] [--param2 X] [--csv] [--svg FILE]\n"
    "  datahost TEXT SOURCE BEGIN END   (any of them as --source-file F, --begin-file F, --end-file F)\n"
    "  datahost screen BIGORDER|ORDER [--market M]... [--param1 X] [--param2 X]\n"
    "                  [--date YYYY-MM-DD | --last N] [--top N | --bottom N] [--bars FILE]\n"
    "  datahost --version\n"
    "DATA.dll is the one beside datahost.exe unless --dll names one. Files may be - for\n"
    "standard input or output. datahost COMMAND --help tells more.\n";

const char kIndicatorUsage[] =
    "usage: datahost BIGORDER|ORDER --code CODE [--index] [--param1 X] [--param2 X] [--bars FILE]\n"
    "       datahost FIRST --bars FILE [--code CODE] [--index] [--param1 X] [--param2 X]\n"
    "       ... [--period N] [--csv] [--svg FILE [--price WORD] [--size WxH]] [--word2..--word8 COLUMN]\n"
    "One call of the indicator through DATA.dll, then its return value and each bar's result.\n"
    "  --period N     the chart's period type: 8 (daily) for BIGORDER and ORDER, 2 for FIRST\n"
    "  --param1 X     a call parameter: a 32-bit float (1, 2.5, nan) or its bits (0x3FC00000);\n"
    "  --param2 X     one not given is not supplied, which the plug-in reads as 0. BIGORDER:\n"
    "                 param1 1 or 2 picks the group, param2 1 to 3 its field (else the middle\n"
    "                 one); ORDER: param1 1 or 2. Other values pick no field.\n"
    "  --bars FILE    a CSV naming date (YYYY-MM-DD) or time (seconds since 1970) and any of\n"
    "                 word2 to word8 (word7 is the float FIRST scans), oldest bar first. Other\n"
    "                 columns are left out; --word7 close takes word7 from the column close.\n"
    "                 BIGORDER and ORDER read only the bars' dates: without --bars the bars\n"
    "                 are the statistics file's own days.\n"
    "  --csv          a header line and one row a bar on standard output; what the call\n"
    "                 returned and why goes to standard error\n"
    "  --svg FILE     the result series as an SVG chart (FILE ending in .svg, or -);\n"
    "                 --price WORD adds a panel with that bar word (word7, or its column),\n"
    "                 --size WxH the size in pixels (default 720x280)\n";

const char kTextUsage[] =
    "usage: datahost TEXT SOURCE BEGIN END\n"
    "The text export: the part of SOURCE between the first BEGIN and the next END, markers\n"
    "matched without regard to ASCII case. Each text is given as an argument (converted to\n"
    "code page 936) or as raw bytes in a file: --source-file F, --begin-file F, --end-file F\n"
    "(F may be - for standard input). -- ends the options, for texts that begin with -.\n";

const char kScreenUsage[] =
    "usage: datahost screen BIGORDER|ORDER [--market M]... [--param1 X] [--param2 X]\n"
    "                       [--date YYYY-MM-DD | --last N] [--top N | --bottom N] [--bars FILE]\n"
    "One call of the indicator for every statistics file of the data tree, through DATA.dll\n"
    "loaded once, as the host's screen runs it. CSV on standard output:\n"
    "  code,market,date,value,reason\n"
    "one row an instrument (N rows with --last N): its value on the day of --date, or its last\n"
    "value. A refused call, or a bar the call left alone, has an empty value and the reason.\n"
    "  --market M     sh, sz or B$ (again for more; default all three)\n"
    "  --top N        the N largest values, largest first; --bottom N the N smallest\n"
    "  --bars FILE    the same bars for every instrument (default: each file's own days)\n"
    "Progress goes to standard error when it is a terminal.\n";

using datahost::Indicator;
using toolcommon::ArgCursor;
using toolcommon::UsageError;

enum class Command { Indicator, Text, Screen };

struct Options {
    std::optional<Command> command;
    std::optional<Indicator> which;
    std::string commandName;
    bool help = false;
    bool version = false;
    std::string dll, svg, bars;
    bool csv = false;
    std::optional<std::string> code;
    bool index = false;
    std::optional<std::int32_t> period;
    std::optional<std::uint32_t> params[2];
    std::map<int, std::string> wordColumns;
    std::string price;
    int width = 720, height = 280;
    std::string textFiles[3];           // source, begin marker, end marker
    std::vector<std::string> texts;     // the texts given as arguments
    std::vector<int> textPositions;     // and their places in argv
    std::vector<std::string> markets;
    std::optional<std::int64_t> date;
    std::optional<std::size_t> last;
    std::optional<std::size_t> top, bottom;
    std::vector<std::string> given;     // every option given, for the checks of what applies
};

const char* const kTextFileOptions[3] = {"--source-file", "--begin-file", "--end-file"};
const char* const kTextNames[3] = {"the source", "the begin marker", "the end marker"};

std::optional<Indicator> indicatorNamed(const std::string& name) {
    if (name == "BIGORDER") return Indicator::BigOrder;
    if (name == "ORDER") return Indicator::Order;
    if (name == "FIRST") return Indicator::First;
    return std::nullopt;
}

std::size_t countValue(const std::string& option, const std::string& v) {
    const auto n = toolcommon::parseUnsigned(v, 1000000000);
    if (!n || *n == 0) throw UsageError(option + " takes a whole number of 1 or more, not \"" + v + "\"");
    return *n;
}

// Where a word can be named: word7, 7, or the column mapped to it.
int wordNamed(const Options& o, const std::string& v) {
    for (const auto& [word, column] : o.wordColumns)
        if (column == v) return word;
    std::string digits = v.compare(0, 4, "word") == 0 ? v.substr(4) : v;
    if (digits.size() == 1 && digits[0] >= '2' && digits[0] <= '8') return digits[0] - '0';
    throw UsageError("--price takes a bar word, word2 to word8, or a column given to --word2..--word8, not \"" + v + "\"");
}

Options parseOptions(int argc, char** argv) {
    Options o;
    ArgCursor args(std::vector<std::string>(argv + 1, argv + argc));
    std::string priceGiven;
    for (ArgCursor::Kind k; (k = args.next()) != ArgCursor::End;) {
        if (k == ArgCursor::Operand) {
            const std::string& a = args.operand();
            if (o.commandName.empty()) {
                o.commandName = a;
                if (a == "TEXT") o.command = Command::Text;
                else if (a == "screen") o.command = Command::Screen;
                else if ((o.which = indicatorNamed(a))) o.command = Command::Indicator;
                else
                    throw UsageError("unknown command \"" + a + "\" (the exports are BIGORDER, ORDER, FIRST and TEXT; "
                                     "screen runs one over the data tree)");
            } else if (o.command == Command::Screen && !o.which) {
                o.which = indicatorNamed(a);
                if (!o.which || *o.which == Indicator::First)
                    throw UsageError("screen runs BIGORDER or ORDER, not \"" + a + "\"");
            } else {
                o.texts.push_back(a);
                o.textPositions.push_back(args.position());
            }
            continue;
        }
        const std::string name = args.name();
        if (name == "--help" || name == "-h") {
            args.flag();
            o.help = true;
            continue;
        }
        if (name == "--version") {
            args.flag();
            o.version = true;
            continue;
        }
        o.given.push_back(name);
        if (name == "--dll") {
            o.dll = args.value();
        } else if (name == "--csv") {
            args.flag();
            o.csv = true;
        } else if (name == "--svg") {
            o.svg = args.value();
            if (o.svg != "-" && (o.svg.size() < 5 || !toolcommon::endsWithName(o.svg, ".svg")))
                throw UsageError("--svg " + o.svg + ": the chart is SVG; name a file ending in .svg, or - for standard output");
        } else if (name == "--bars") {
            o.bars = args.value();
        } else if (name == "--code") {
            o.code = args.value();
        } else if (name == "--index") {
            args.flag();
            o.index = true;
        } else if (name == "--period") {
            const std::string v = args.value();
            o.period = toolcommon::parseInt32(v);
            if (!o.period) throw UsageError("--period takes a whole number such as 8 or 2, not \"" + v + "\"");
        } else if (name == "--param1" || name == "--param2") {
            const std::string v = args.value();
            auto& p = o.params[name == "--param1" ? 0 : 1];
            p = toolcommon::parseFloat32Bits(v);
            if (!p)
                throw UsageError(name + " takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex "
                                        "digits, not \"" + v + "\"");
        } else if (name.size() == 7 && name.compare(0, 6, "--word") == 0 && name[6] >= '2' && name[6] <= '8') {
            const std::string v = args.value();
            if (v.empty()) throw UsageError(name + " needs a column name");
            o.wordColumns[name[6] - '0'] = v;
        } else if (name == "--price") {
            priceGiven = args.value();
        } else if (name == "--size") {
            const std::string v = args.value();
            const std::size_t x = v.find('x');
            const auto w = toolcommon::parseUnsigned(v.substr(0, x), 10000);
            const auto h = x == std::string::npos ? std::nullopt : toolcommon::parseUnsigned(v.substr(x + 1), 10000);
            if (!w || !h || *w < 200 || *h < 120)
                throw UsageError("--size takes WIDTHxHEIGHT in pixels, at least 200x120, not \"" + v + "\"");
            o.width = static_cast<int>(*w);
            o.height = static_cast<int>(*h);
        } else if (name == kTextFileOptions[0] || name == kTextFileOptions[1] || name == kTextFileOptions[2]) {
            const int k = name == kTextFileOptions[0] ? 0 : name == kTextFileOptions[1] ? 1 : 2;
            o.textFiles[k] = args.value();
        } else if (name == "--market") {
            const std::string v = args.value();
            if (v != "sh" && v != "sz" && v != "B$" && v != "SH" && v != "SZ" && v != "b$")
                throw UsageError("--market takes sh, sz or B$, not \"" + v + "\"");
            o.markets.push_back(v);
        } else if (name == "--date") {
            const std::string v = args.value();
            o.date = toolcommon::parseIsoDate(v);
            if (!o.date) throw UsageError("--date takes a day written YYYY-MM-DD, not \"" + v + "\"");
        } else if (name == "--last") {
            o.last = countValue(name, args.value());
        } else if (name == "--top") {
            o.top = countValue(name, args.value());
        } else if (name == "--bottom") {
            o.bottom = countValue(name, args.value());
        } else {
            throw args.unknown("");
        }
    }
    if (o.help || o.version) return o;
    if (!o.command) throw UsageError("name a command: BIGORDER, ORDER, FIRST, TEXT or screen");
    if (!priceGiven.empty()) o.price = "word" + std::to_string(wordNamed(o, priceGiven));

    // What applies to each command.
    std::vector<std::string> applies = {"--dll"};
    if (*o.command == Command::Indicator)
        applies.insert(applies.end(), {"--csv", "--svg", "--bars", "--code", "--index", "--period", "--param1", "--param2",
                                       "--word2", "--word3", "--word4", "--word5", "--word6", "--word7", "--word8",
                                       "--price", "--size"});
    if (*o.command == Command::Text) applies.insert(applies.end(), {"--source-file", "--begin-file", "--end-file"});
    if (*o.command == Command::Screen)
        applies.insert(applies.end(), {"--market", "--param1", "--param2", "--date", "--last", "--top", "--bottom", "--bars",
                                       "--word2", "--word3", "--word4", "--word5", "--word6", "--word7", "--word8"});
    for (const std::string& g : o.given)
        if (std::find(applies.begin(), applies.end(), g) == applies.end())
            throw UsageError(g + " does not apply to " + o.commandName);

    if (*o.command == Command::Text) {
        std::size_t count = o.texts.size();
        for (const std::string& f : o.textFiles) count += f.empty() ? 0 : 1;
        if (count != 3)
            throw UsageError("TEXT takes three texts, the source, the begin marker and the end marker, not " +
                             std::to_string(count));
        return o;
    }
    if (!o.texts.empty()) throw UsageError("unexpected argument \"" + o.texts[0] + "\"");
    if (*o.command == Command::Screen) {
        if (!o.which) throw UsageError("screen needs the indicator to run: BIGORDER or ORDER");
        if (o.date && o.last) throw UsageError("--date and --last pick different bars: give one of them");
        if (o.top && o.bottom) throw UsageError("--top and --bottom rank in opposite ways: give one of them");
        return o;
    }
    if (o.bars.empty() && *o.which == Indicator::First) throw UsageError("FIRST needs --bars FILE: it reads the bars' word7");
    if (!o.code && *o.which != Indicator::First) throw UsageError(o.commandName + " needs --code CODE");
    if (!o.price.empty() && o.svg.empty()) throw UsageError("--price draws a panel of the chart: give --svg FILE too");
    if (o.csv && o.svg == "-") throw UsageError("--csv and --svg - would both write to standard output: give one of them");
    if (!o.price.empty() && o.bars.empty()) throw UsageError("--price needs --bars FILE: the file's own days have no words");
    return o;
}

std::string fullPath(const std::string& path) {
    char buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n == 0 || n >= sizeof buffer ? path : std::string(buffer, n);
}

std::string dllVersion(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> info(size);
    void* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return "(no version resource)";
    const auto* v = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u", static_cast<unsigned>(HIWORD(v->dwFileVersionMS)),
                  static_cast<unsigned>(LOWORD(v->dwFileVersionMS)), static_cast<unsigned>(HIWORD(v->dwFileVersionLS)));
    std::string out = text;
    if (LOWORD(v->dwFileVersionLS)) out += "." + std::to_string(LOWORD(v->dwFileVersionLS));
    return out;
}

void printField(const char* name, const std::string& value) { std::printf("%-11s %s\n", name, value.c_str()); }

std::string paramText(const std::optional<std::uint32_t>& p) {
    return p ? toolcommon::formatFloat32(*p) : std::string("not supplied");
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file's path as the user knows it: run by the wrapper's --root, the run
// directory's data is a link to the user's tree, so name that tree, not the
// temporary directory.
std::string shownStatPath(const datahost::StatLocation& at) {
    const char* tree = std::getenv("DATAHOST_TREE");
    if (tree && *tree) return std::string(tree) + "/" + at.relativePath();
    return at.pluginPath;
}

// What the plug-in finds for the code, by the same rules, and the likely fix
// when it finds nothing: the same code with or without the index flag.
datahost::StatFileState inspectStatFile(const std::string& code, bool index) {
    using State = datahost::StatFileState;
    const auto at = datahost::locateStatFile(code, index);
    const auto other = datahost::locateStatFile(code, !index);
    const std::string otherKind = index ? "the stock " : "the index ";
    const std::string otherFix = index ? ": leave out --index)" : ": add --index)";
    if (!at) {
        State s;
        s.kind = State::NoMarket;
        s.shown = code;
        s.index = index;
        if (other) s.hint = " (" + otherKind + code + " is read from " + other->relativePath() + otherFix;
        return s;
    }
    const std::string shown = shownStatPath(*at);
    const DWORD attributes = GetFileAttributesA(at->pluginPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        State s = datahost::statFileState(shown, std::nullopt);
        if (other && other->pluginPath != at->pluginPath && exists(other->pluginPath))
            s.hint = " (" + otherKind + code + " is read from " + other->relativePath() + otherFix;
        return s;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        State s;
        s.kind = State::NotAFile;
        s.shown = shown;
        return s;
    }
    return datahost::statFileState(shown, toolcommon::readFileBytes(at->pluginPath));
}

void note(const std::string& text) { std::fprintf(stderr, "datahost: %s\n", text.c_str()); }

void noteIgnoredColumns(const std::string& path, const datahost::BarFile& bars) {
    if (bars.ignored.empty()) return;
    std::string names;
    for (const std::string& n : bars.ignored) names += (names.empty() ? "" : ", ") + n;
    note("note: " + std::string(path == "-" ? "standard input" : path) + ": column" + (bars.ignored.size() == 1 ? " " : "s ") +
         names + " left out (the bars take date or time and word2 to word8; --word7 NAME takes word7 from column NAME)");
}

int runIndicator(const Options& o, const hostkit::DataDll& dll, const std::string& dllLine) {
    const Indicator which = *o.which;
    const std::int32_t period = o.period.value_or(datahost::wantedPeriod(which));
    std::optional<datahost::StatFileState> statFile;
    if (which != Indicator::First && o.code) statFile = inspectStatFile(*o.code, o.index);

    datahost::BarFile bars;
    std::string barsText;
    std::vector<std::string> warnings;
    if (!o.bars.empty()) {
        bars = datahost::readBarFile(o.bars, o.wordColumns);
        noteIgnoredColumns(o.bars, bars);
        barsText = (o.bars == "-" ? std::string("standard input") : o.bars) + ": ";
    } else {
        std::size_t leftOut = 0;
        if (statFile) bars.bars = datahost::barsFromRecords(statFile->bytes, &leftOut);
        barsText = "the statistics file's own days: ";
        if (leftOut)
            warnings.push_back(std::to_string(leftOut) + " of the file's days lie after 2038-01-19, which no bar time can hold; "
                               "they are left out");
    }
    barsText += std::to_string(bars.bars.size()) + (bars.bars.size() == 1 ? " bar" : " bars");

    datahost::RecordArena arena;
    datahost::CallRecord record(arena.forBars(bars.bars.size()), o.code, o.index, period, o.params);
    record.builder.bars = bars.bars;
    const datahost::CallOutcome call = datahost::callIndicator(dll, which, record);
    const std::vector<std::uint32_t> slots = record.builder.results();

    std::string callText = o.commandName;
    if (o.code) callText += ", code " + *o.code + (o.index ? " (an index)" : " (not an index)");
    callText += ", period type " + std::to_string(period) + ", param1 " + paramText(o.params[0]) + ", param2 " +
                paramText(o.params[1]);
    std::string returnedText = std::to_string(call.returned);
    if (call.returned == -1)
        returnedText += " (refused: " +
                        datahost::refusalReason(call.refusal, which, period, statFile ? &*statFile : nullptr) + ")";
    else if (which == Indicator::First)
        returnedText += " (the last bar's slot)";

    std::optional<datahost::FieldPick> field;
    std::string fieldWarning;
    if (which != Indicator::First) field = datahost::fieldPick(which, o.params[0], o.params[1]);
    if (call.returned != -1) {
        // Told in the field line of the text output, and on standard error.
        if (field && !field->picked) fieldWarning = field->text.substr(6);
        const auto barNotes = datahost::barWarnings(bars.bars, statFile ? &*statFile : nullptr);
        warnings.insert(warnings.end(), barNotes.begin(), barNotes.end());
    }

    if (!o.svg.empty()) {
        std::vector<datahost::ChartPoint> points;
        const int priceWord = o.price.empty() ? 0 : o.price[4] - '0';
        for (std::size_t i = 0; i < slots.size(); ++i) {
            datahost::ChartPoint p{datahost::barDate(bars.bars[i]), std::nullopt, std::nullopt};
            const float v = hostkit::bitsFloat(slots[i]);
            if (!datahost::untouched(slots[i]) && std::isfinite(v)) p.value = v;
            if (priceWord) {
                const float w = hostkit::bitsFloat(datahost::barWord(bars.bars[i], priceWord));
                if (std::isfinite(w)) p.price = w;
            }
            points.push_back(p);
        }
        datahost::ChartOptions chart;
        // Short enough for the chart: what was called, and what it read.
        chart.title = o.commandName + (o.code ? " " + *o.code + (o.index ? " (index)" : "") : "");
        if (call.returned == -1)
            chart.title += ": returned " + returnedText;
        else if (field)
            chart.title += ": " + (field->picked ? field->text : std::string("no field picked"));
        chart.width = o.width;
        chart.height = o.height;
        if (priceWord) {
            const auto mapped = o.wordColumns.find(priceWord);
            chart.priceLabel = mapped == o.wordColumns.end() ? o.price : mapped->second + " (" + o.price + ")";
        }
        toolcommon::writeOutput(o.svg, datahost::svgChart(chart, points));
    }

    // With the table or the chart on standard output, the rest goes to standard error.
    if (o.csv || o.svg == "-") {
        note(callText + ": returned " + returnedText);
        if (field && field->picked) note("field " + field->text);
        if (!fieldWarning.empty()) note("warning: " + fieldWarning);
        for (const std::string& w : warnings) note("warning: " + w);
        if (o.csv) toolcommon::writeOutput("-", datahost::resultCsv(bars, slots));
        return 0;
    }
    if (!fieldWarning.empty()) note("warning: " + fieldWarning);
    for (const std::string& w : warnings) note("warning: " + w);
    std::printf("%s\n", dllLine.c_str());
    printField("call", callText);
    if (field) printField("field", field->text);
    printField("bars", barsText);
    if (statFile) printField("statistics", statFile->description());
    printField("returned", returnedText);
    for (const std::string& w : warnings) printField("warning", w);
    if (!bars.bars.empty())
        std::printf("\n%s\"-\": the call left the slot as the host passed it\n", datahost::resultTable(bars, slots).c_str());
    return 0;
}

// A progress line on standard error, when that is a terminal, at most four times a second.
class Progress {
public:
    explicit Progress(std::size_t total) : total_(total) {
        const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
        on_ = h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR;
    }
    void show(std::size_t done) {
        if (!on_ || GetTickCount() - last_ < 250) return;
        last_ = GetTickCount();
        std::fprintf(stderr, "\rdatahost: screen: %zu of %zu instruments", done, total_);
        std::fflush(stderr);
        shown_ = true;
    }
    ~Progress() {
        if (shown_) std::fprintf(stderr, "\r%*s\r", 60, "");
    }

private:
    std::size_t total_;
    bool on_ = false;
    bool shown_ = false;
    DWORD last_ = GetTickCount();
};

int runScreen(const Options& o, const hostkit::DataDll& dll, const std::string& runDirectory) {
    const Indicator which = *o.which;
    const std::string tree = runDirectory + "\\data";
    const char* shownTree = std::getenv("DATAHOST_TREE");
    const std::string treeName = shownTree && *shownTree ? shownTree : tree;
    if (!exists(tree)) throw std::runtime_error("no data tree at " + treeName);
    const std::vector<datahost::ScreenTarget> targets = datahost::screenTargets(tree, o.markets);
    if (targets.empty()) throw std::runtime_error("no statistics file in " + treeName + " (its sh, sz and B$ DAYSTAT directories)");

    std::optional<datahost::BarFile> sameBars;
    if (!o.bars.empty()) {
        sameBars = datahost::readBarFile(o.bars, o.wordColumns);
        noteIgnoredColumns(o.bars, *sameBars);
    }
    const auto field = datahost::fieldPick(which, o.params[0], o.params[1]);
    if (!field.picked) note("warning: " + field.text.substr(6));

    datahost::ScreenRequest request;
    request.which = which;
    request.params[0] = o.params[0];
    request.params[1] = o.params[1];
    request.sameBars = sameBars ? &sameBars->bars : nullptr;
    request.pick.day = o.date;
    request.pick.last = o.last.value_or(1);
    Progress progress(targets.size());
    std::vector<datahost::ScreenRow> rows =
        datahost::screenCalls(dll, targets, request, [&](std::size_t done) { progress.show(done); });
    if (o.top || o.bottom) {
        std::size_t leftOut = 0;
        rows = datahost::ranked(rows, o.top.has_value(), o.top ? *o.top : *o.bottom, leftOut);
        if (leftOut) note(std::to_string(leftOut) + " row" + (leftOut == 1 ? "" : "s") + " without a value left out of the ranking");
    }
    toolcommon::writeOutput("-", datahost::screenCsv(rows));
    return 0;
}

std::string codePage936(const wchar_t* text, const char* what, const char* fileOption) {
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lost);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 1u, '\0');
    if (n <= 0 || lost || !WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, &out[0], n, nullptr, &lost) || lost)
        throw UsageError(std::string(what) + " holds characters that code page 936 cannot write; give its bytes in a file with " +
                         fileOption);
    out.resize(static_cast<std::size_t>(n) - 1);
    return out;
}

// A code-page-936 text for a UTF-8 terminal, quoted; bytes that are no
// character of the code page, and control bytes, as \xNN.
std::string shownText(const std::string& bytes) {
    std::string out = "\"";
    bool plain = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        plain = plain && c < 0x80;
        if (c >= 0x80 && i + 1 < bytes.size()) {
            wchar_t wide[2];
            char utf8[8];
            if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, &bytes[i], 2, wide, 2) == 1) {
                const int m = WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr);
                out.append(utf8, static_cast<std::size_t>(m));
                ++i;
                continue;
            }
        }
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    out += "\" (" + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes");
    if (!plain) {
        out += ":";
        char hex[4];
        for (unsigned char c : bytes) {
            std::snprintf(hex, sizeof hex, " %02X", c);
            out += hex;
        }
    }
    return out + ")";
}

int runText(const Options& o, const hostkit::DataDll& dll, const std::string& dllLine, int argc) {
    // The texts given as arguments come from the Unicode command line, so
    // that Chinese text reaches the export as code page 936 whatever the
    // system's own code page.
    int wideCount = 0;
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &wideCount), &LocalFree);
    if (!wide || wideCount != argc) throw std::runtime_error("cannot read the texts from the command line");
    std::string texts[3];
    std::size_t next = 0;
    for (int k = 0; k < 3; ++k) {
        if (!o.textFiles[k].empty()) {
            const std::vector<std::uint8_t> bytes = toolcommon::readInput(o.textFiles[k]);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (bytes[i] == 0)
                    throw std::runtime_error((o.textFiles[k] == "-" ? std::string("standard input") : o.textFiles[k]) +
                                             " holds a NUL byte at offset " + std::to_string(i) + ", where a text would end");
            texts[k].assign(bytes.begin(), bytes.end());
        } else {
            const int argument = o.textPositions.at(next++);
            texts[k] = codePage936(wide.get()[argument], kTextNames[k], kTextFileOptions[k]);
        }
    }
    const char resultSlot[1] = {0};
    const auto* result = reinterpret_cast<const char*>(datahost::callExport(
        reinterpret_cast<const void*>(dll.textBetween),
        {hostkit::argOf(texts[0].c_str()), hostkit::argOf(texts[1].c_str()), hostkit::argOf(texts[2].c_str()),
         hostkit::argOf(resultSlot)},
        "_\xC8\xA1\xCE\xC4\xB1\xBE\xC4\xDA\xB6\xCE@16"));
    std::printf("%s\n", dllLine.c_str());
    printField("call", "TEXT (_取文本内段@16)");
    printField("source", shownText(texts[0]));
    printField("begin", shownText(texts[1]));
    printField("end", shownText(texts[2]));
    if (!result)
        printField("returned", "a null pointer: the empty result");
    else if (!*result)
        printField("returned", "\"\": the empty text");
    else
        printField("returned", shownText(result));
    return 0;
}

LONG WINAPI reportCrash(EXCEPTION_POINTERS* e) {
    std::fflush(stdout);
    std::fprintf(stderr, "datahost: the call crashed: exception 0x%08lX at address %p\n",
                 e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ExitProcess(2);
}

int run(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    if (o.version) {
        std::printf("datahost %s\n", toolcommon::toolVersion());
        return 0;
    }
    if (o.help) {
        const char* usage = !o.command                     ? kUsage
                            : *o.command == Command::Text   ? kTextUsage
                            : *o.command == Command::Screen ? kScreenUsage
                                                            : kIndicatorUsage;
        std::fputs(usage, stdout);
        return 0;
    }
    char exePath[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) throw std::runtime_error("cannot tell this program's own path");
    datahost::setRunDirectory(std::string(exePath, length));
    const std::string runDirectory = datahost::runDirectory();
    const std::string dllPath = o.dll.empty() ? runDirectory + "\\DATA.dll" : fullPath(o.dll);
    datahost::requireWin32Dll(dllPath, toolcommon::readFileBytes(dllPath));
    const hostkit::DataDll dll(dllPath);
    const std::string dllLine = "DATA.dll " + dllVersion(dllPath) + "  " + dllPath;
    if (*o.command == Command::Text) return runText(o, dll, dllLine, argc);
    if (*o.command == Command::Screen) return runScreen(o, dll, runDirectory);
    return runIndicator(o, dll, dllLine);
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
    // The same bytes as on Linux: UTF-8, and no CR before each LF.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return toolcommon::runTool("datahost", [&] { return run(argc, argv); });
}
