/*
 * Turns the command line into a checked Options. Each option's row in a table names a setter,
 * which parses a single value and stores it or throws UsageError. parseCommandLine lets the table
 * fill the Options, then finds the indicator from the command's name, resolves --price to a word
 * number and hands over to checkCommand for the operands and for options taken together. That
 * order is needed: a setter knows nothing of what comes later on the line, so whatever depends on
 * a second option has to wait until all of them are read.
 */
#include "tools/datahost/options.h"

#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/cli_args.h"
#include "tools/common/messages.h"
#include "tools/common/number_text.h"
#include "tools/common/stat_fields.h"
#include "tools/datahost/stat_chart.h"
#include "tools/datahost/svg_chart.h"
#include "daystat/market.h"

#include <algorithm>
#include <iterator>

namespace datahost {

using toolcommon::Indicator;

namespace {

using toolcommon::say;
using toolcommon::toSay;
using toolcommon::UsageError;

// The indicator a command or screen's operand names, in any ASCII case.
std::optional<Indicator> indicatorNamed(const std::string& name) {
    // An indicator missing from this list is not found here, whatever indicatorName says of it.
    for (Indicator i : {Indicator::BigOrder, Indicator::Order, Indicator::First})
        if (toolcommon::sameName(name, toolcommon::indicatorName(i))) return i;
    return std::nullopt;
}

// The value of --last, --top and --bottom, for setCount. It throws on 0, so a count that is set in
// Options is at least 1.
std::size_t countValue(const std::string& option, const std::string& v) {
    constexpr std::uint32_t kMax = 1000000000;
    const auto n = toolcommon::parseUnsigned(v, kMax);
    // Digits alone that did not parse are a number above kMax: 5000000000 is told the range here,
    // while "abc" goes on to the message below.
    if (!n && toolcommon::allDigits(v, 0))
        throw UsageError(say("%1 %2 is out of range: it takes a whole number from 1 to %3", option, v, kMax));
    // 0 does parse, so it passes the test above and is stopped here.
    if (!n || *n == 0) throw UsageError(say("%1 takes a whole number of 1 or more, not \"%2\"", option, v));
    return *n;
}

// k is the slot in o.params, 0 for --param1 and 1 for --param2; as a template argument it leaves
// each instance with the signature the other setters have. The slot holds the float's 32 bits, so
// 1.5 and 0x3FC00000 store the same value, and a NaN given in hex keeps its exact bits. An option
// not given leaves the slot empty, which is distinct from a 0 that was given.
template <int k>
void setParam(Options& o, const char* name, const std::string& v) {
    auto& p = o.params[k];
    p = toolcommon::parseFloat32Bits(v);
    if (p) return;
    // A well-formed decimal fails to parse by its size alone, such as a 1 with 39 zeros after it,
    // so it gets the range and not the list of accepted forms.
    if (toolcommon::isDecimal(v))
        throw UsageError(say("%1 %2 is out of range: a 32-bit float lies within -3.4e38 to 3.4e38", name, v));
    throw UsageError(say("%1 takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex digits, "
                         "not \"%2\"",
                         name, v));
}

// Takes whatever fits 32 bits, negative numbers too; whether the period suits the indicator is
// left to the call, which may refuse it. When the option is not given, o.period stays empty and
// runIndicator puts wantedPeriod in its place.
void setPeriod(Options& o, const char* name, const std::string& v) {
    o.period = toolcommon::parseInt32(v);
    if (o.period) return;
    // The digits are looked for after a leading minus, so -3000000000 is told that it is out of
    // range and not that it is no number.
    if (toolcommon::allDigits(v, v.compare(0, 1, "-") == 0 ? 1 : 0))
        throw UsageError(say("%1 %2 is out of range: a period type is a 32-bit whole number", name, v));
    throw UsageError(say("%1 takes a whole number such as 8 or 2, not \"%2\"", name, v));
}

// word, 2 to 8, is the key in o.wordColumns. The same option given again replaces the column.
// Nothing stops two words from taking one column; wordNamed then returns the first it meets.
template <int word>
void setWordColumn(Options& o, const char* name, const std::string& v) {
    if (v.empty()) throw UsageError(say("%1 needs a column name", name));
    o.wordColumns[word] = v;
}

// Splits at the first small x: 720x280 gives a width of 720 and a height of 280, while 720X280 has
// no x to split at and is refused. Both limits are inclusive.
void setSize(Options& o, const char*, const std::string& v) {
    const std::size_t x = v.find('x');
    const auto w = toolcommon::parseUnsigned(v.substr(0, x), 10000);
    // The test for npos is needed: x + 1 would wrap round to 0, and a lone 720 would be read as
    // the height too and pass as 720x720.
    const auto h = x == std::string::npos ? std::nullopt : toolcommon::parseUnsigned(v.substr(x + 1), 10000);
    if (!w || !h || *w < 200 || *h < 120)
        throw UsageError(say("--size takes WIDTHxHEIGHT in pixels, from 200x120 to 10000x10000, not \"%1\"", v));
    o.width = static_cast<int>(*w);
    o.height = static_cast<int>(*h);
    // Tells a size the user gave from the defaults that width and height otherwise hold.
    // writeFieldsChart and checkCommand use the height for a fields chart when this is set, and
    // otherwise leave it to follow from the number of fields.
    o.sized = true;
}

// The fields in the table's order, for the error message of setSvgFields.
std::string fieldNames() {
    std::string out;
    for (const auto& f : toolcommon::kValueFields) out += std::string(out.empty() ? "" : ", ") + f.name;
    return out;
}

// all, or names of the file's fields, a comma between them, in any ASCII case.
void setSvgFields(Options& o, const char*, const std::string& v) {
    // A later --svg-fields replaces an earlier one. Without this its names would be added to the
    // old ones, and a repeated name would be refused as given twice.
    o.svgFields.clear();
    const auto& fields = toolcommon::kValueFields;
    // all counts as the whole value alone; within a list it is looked up as a field's name. It
    // gives the fields in the table's order, while a list keeps the order typed.
    if (toolcommon::sameName(v, "all")) {
        for (std::size_t k = 0; k < fields.size(); ++k) o.svgFields.push_back(k);
        return;
    }
    // A pass for each name. For "orderValue1,bigOrder12" the first has begin 0 and end 11, the
    // second begin 12 and end 22, which is the size, so it returns. A comma at the very end leads
    // to one more pass with an empty name, looked up like the others.
    for (std::size_t begin = 0;;) {
        // After the last comma find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(v.find(',', begin), v.size());
        const std::string name = v.substr(begin, end - begin);
        const auto f = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return toolcommon::sameName(name, field.name); });
        if (f == fields.end())
            throw UsageError(
                say("--svg-fields takes all or the names of fields, a comma between them (%1), not \"%2\"", fieldNames(), name));
        // What is kept is the index in kValueFields, so the duplicate test below also catches one
        // name written in two cases.
        const std::size_t k = static_cast<std::size_t>(f - fields.begin());
        if (std::find(o.svgFields.begin(), o.svgFields.end(), k) != o.svgFields.end())
            throw UsageError(say("--svg-fields names %1 twice", name));
        o.svgFields.push_back(k);
        if (end == v.size()) return;
        begin = end + 1;
    }
}

// The least length of 5 asks for a character before the ending: ".svg" alone has 4 and is refused.
// The single "-" is kept as it is, for checkCommand and runIndicator to compare with.
void setSvg(Options& o, const char*, const std::string& v) {
    if (v != "-" && (v.size() < 5 || !toolcommon::endsWithName(v, ".svg")))
        throw UsageError(say("--svg %1: the chart is SVG; name a file ending in .svg, or - for standard output", v));
    o.svg = v;
}

// k is 0 for the source, 1 for the begin marker and 2 for the end marker. An empty name is stored
// without complaint, and checkCommand then counts that text as not given.
template <int k>
void setTextFile(Options& o, const char*, const std::string& v) {
    o.textFiles[k] = v;
}

// gbk means no conversion at all, hence HostBytes. It does not set the code page the DLL is called
// in, which is setCodePage's part.
void setEncoding(Options& o, const char*, const std::string& v) {
    const std::string lower = toolcommon::asciiLower(v);
    if (lower == "gbk")
        o.encoding = TextEncoding::HostBytes;
    else if (lower == "utf-8" || lower == "utf8")
        o.encoding = TextEncoding::Utf8;
    else
        throw UsageError(say("--encoding takes gbk (the bytes as they are) or utf-8, not \"%1\"", v));
}

// What a host's ANSI code page can be: the single- and double-byte ones a
// system runs in (936, 1252, 950 and the like), by number.
bool hostCodePage(unsigned cp) {
    // A closed list: UTF-8 (65001) and console pages such as 437 are not in it, so --code-page
    // refuses them.
    return cp == 874 || cp == 932 || cp == 936 || cp == 949 || cp == 950 || (cp >= 1250 && cp <= 1258);
}

// The number has to fit 16 bits and be in hostCodePage's list; 437 passes the first test and fails
// the second.
void setCodePage(Options& o, const char* name, const std::string& v) {
    const auto n = toolcommon::parseUnsigned(v, 65535);
    if (!n || !hostCodePage(*n))
        throw UsageError(say("%1 takes the number of an ANSI code page a host runs in, such as 936 (Chinese, GBK), "
                             "950, 932, 949 or 1250 to 1258, not \"%2\"",
                             name, v));
    o.codePage = *n;
}

// Each --market adds to the list, and one given twice is in it twice. The name is kept as typed
// and not as the table spells it, so whoever reads o.markets has to compare without regard to
// case.
void setMarket(Options& o, const char*, const std::string& v) {
    const auto& markets = data::kMarkets;
    if (std::none_of(std::begin(markets), std::end(markets), [&](const data::Market& m) { return toolcommon::sameName(v, m.folder); }))
        throw UsageError(say("--market takes %1, not \"%2\"", marketFolders(MarketList::Or), v));
    o.markets.push_back(v);
}

// slot points to the member of Options to fill, so one body serves --date, --from and --to. The
// day is kept as a number, which lets checkCommand compare two of them; an option not given leaves
// the member empty.
template <std::optional<std::int64_t> Options::*slot>
void setDate(Options& o, const char* name, const std::string& v) {
    o.*slot = toolcommon::parseIsoDate(v);
    if (!(o.*slot)) throw UsageError(say("%1 takes a day written YYYY-MM-DD, not \"%2\"", name, v));
}

// As setDate, for the members that hold a count. A bad value throws inside countValue, before the
// member is changed.
template <std::optional<std::size_t> Options::*slot>
void setCount(Options& o, const char* name, const std::string& v) {
    o.*slot = countValue(name, v);
}

// Where a word can be named: word7, 7, or the column mapped to it.
int wordNamed(const Options& o, const std::string& v) {
    // Mapped columns go first, so with --word3 7 a --price 7 means word3 and not word7. The column
    // has to be written just as it was given to its option, case included.
    for (const auto& [word, column] : o.wordColumns)
        if (column == v) return word;
    // "word7" and "7" both end as the one digit 7. "word" alone leaves an empty text, which the
    // length test refuses. As the result is 2 to 8, a priceWord of 0 can stand for no --price.
    const std::string digits = v.compare(0, 4, "word") == 0 ? v.substr(4) : v;
    if (digits.size() == 1 && digits[0] >= '2' && digits[0] <= '8') return digits[0] - '0';
    throw UsageError(say("--price takes a bar word, word2 to word8, or a column given to --word2..--word8, not \"%1\"", v));
}

// The markets' folders are those of marketFolders (a test holds them together).
const char* const kMarketHelp = toSay("sh, sz or B$ (again for more; default every market)");

// Shared by the three indicator commands. Its statuses 0 and 1 are the ones runIndicator returns,
// so the two have to change together.
const char* const kIndicatorAbout =
    toSay("One call of the indicator through DATA.dll, then its return value, each bar's result,\n"
          "and why the slots that hold no plain value are what they are. Exit status 0 when the\n"
          "call returned a result, 1 when DATA.dll refused it (returned -1), 2 on an error.\n");

// The option's name and the setter's word come from the same n, so they cannot disagree. The help
// is null because the row of --word2, written out in full, speaks for all of them.
#define WORD_OPTION(n) {"--word" #n, "COLUMN", kForIndicators | kForScreen, nullptr, setWordColumn<n>}

// A row holds the option's name, what its value is called (null for a switch, whose setter ignores
// the value), the commands that take it as a mask of bits, its help and its setter. --price stores
// its text alone: the column it names may be given further along the line, so parseCommandLine
// resolves it afterwards.
const std::vector<toolcommon::OptionRow<Options>> kOptions = {
    {"--dll", "PATH", kForAll, toSay("the plug-in to load (default: DATA.dll beside datahost.exe)"),
     [](Options& o, const char*, const std::string& v) { o.dll = v; }},
    {"--code", "CODE", kForIndicators, toSay("the instrument, as the host passes it: ASCII letters and digits (600000, 1A0001)"),
     [](Options& o, const char*, const std::string& v) { o.code = v; }, kForBigOrder | kForOrder},
    {"--index", nullptr, kForIndicators, toSay("the instrument is an index (000001 and 399001 are files only as an index)"),
     [](Options& o, const char*, const std::string&) { o.index = true; }},
    {"--period", "N", kForIndicators, toSay("the chart's period type: 8 (daily) for BIGORDER and ORDER, 2 for FIRST"), setPeriod},
    {"--param1", "X", kForIndicators | kForScreen,
     toSay("a call parameter: a 32-bit float (1, 2.5, nan) or its bits (0x3FC00000);\n"
           "one not given is not supplied, which the plug-in reads as 0. BIGORDER:\n"
           "param1 1 or 2 picks the group, param2 1 to 3 its field (else the middle\n"
           "one); ORDER: param1 1 or 2. Other values pick no field."),
     setParam<0>},
    {"--param2", "X", kForIndicators | kForScreen, toSay("the second call parameter, read as --param1 is"), setParam<1>},
    {"--bars", "FILE", kForIndicators | kForScreen,
     toSay("a CSV naming date (2024-01-02, 2024/1/2, 20240102, a time of day after it)\n"
           "or time (seconds since 1970) and any of word2 to word8 (word7 is the float\n"
           "FIRST scans), oldest bar first; other columns are left out. Fields may be\n"
           "quoted, the header UTF-8 or GBK. BIGORDER and ORDER read only the bars'\n"
           "dates: without --bars the bars are the statistics file's own days (screen:\n"
           "the same bars for every instrument, in place of each file's own)"),
     [](Options& o, const char*, const std::string& v) { o.bars = v; }, kForFirst, toSay(": it reads the bars' word7")},
    {"--column", "NAME=FIELD", kForIndicators | kForScreen,
     toSay("reads --bars' column NAME as FIELD, date, time or a word (--column\n"
           "日期=date); again for more. Names match in any case"),
     [](Options& o, const char*, const std::string& v) { o.columnAliases.push_back(toolcommon::parseColumnAlias(v)); }},
    {"--word2", "COLUMN", kForIndicators | kForScreen,
     toSay("the bar word from the column of that name in --bars (--word7 close takes\n"
           "word7 from the column close)"),
     setWordColumn<2>},
    WORD_OPTION(3),
    WORD_OPTION(4),
    WORD_OPTION(5),
    WORD_OPTION(6),
    WORD_OPTION(7),
    WORD_OPTION(8),
    {"--csv", nullptr, kForIndicators,
     toSay("a header line and one row a bar on standard output; what the call\n"
           "returned and why goes to standard error"),
     [](Options& o, const char*, const std::string&) { o.csv = true; }},
    {"--svg", "FILE", kForIndicators, toSay("the result series as an SVG chart (FILE ending in .svg, or -)"), setSvg},
    {"--price", "WORD", kForIndicators, toSay("with --svg, a panel with that bar word (word7, or its column)"),
     [](Options& o, const char*, const std::string& v) { o.priceName = v; }},
    {"--size", "WxH", kForIndicators,
     toSay("with --svg, the chart's size in pixels (default 720x280; with --svg-fields,\n"
           "720 wide and 72 high for each field's plot)"),
     setSize},
    {"--svg-fields", "all|NAMES", kForBigOrder | kForOrder,
     toSay("with --svg, the statistics file's own fields over its records, a panel\n"
           "each, in place of the result: all, or names such as orderValue1,bigOrder12.\n"
           "--last, --from and --to pick the records drawn, by their days"),
     setSvgFields},
    {"--source-file", "F", kForText, toSay("the source from file F (- for standard input), in place of SOURCE"), setTextFile<0>},
    {"--begin-file", "F", kForText, toSay("the begin marker from file F, in place of BEGIN"), setTextFile<1>},
    {"--end-file", "F", kForText, toSay("the end marker from file F, in place of END"), setTextFile<2>},
    {"--encoding", "gbk|utf-8", kForText,
     toSay("gbk takes every file's bytes as they are, utf-8 converts every one from\n"
           "UTF-8 (default: a file that is UTF-8 with non-ASCII text is converted,\n"
           "with a note; any other is taken as the bytes it holds)"),
     setEncoding},
    {"--code-page", "N", kForText,
     toSay("the host's ANSI code page, in which the DLL is called: 936 (GBK) unless N\n"
           "names another (1252 for a host on a Western system)"),
     setCodePage},
    {"--market", "M", kForScreen, kMarketHelp, setMarket},
    {"--date", "YYYY-MM-DD", kForScreen, toSay("the value on that day, in place of the last one"), setDate<&Options::date>},
    {"--last", "N", kForIndicators | kForScreen,
     toSay("the last N bars' results (of those --from and --to leave); screen: the\n"
           "last N values of each instrument, a row each"),
     setCount<&Options::last>},
    {"--from", "YYYY-MM-DD", kForIndicators, toSay("the results of the bars of that day and after alone"), setDate<&Options::from>},
    {"--to", "YYYY-MM-DD", kForIndicators,
     toSay("the results of the bars of that day and before alone. --last, --from and\n"
           "--to cut only what is shown: the call is given every bar, so each value\n"
           "is the one the whole output has"),
     setDate<&Options::to>},
    {"--top", "N", kForScreen, toSay("the N largest values, largest first"), setCount<&Options::top>},
    {"--bottom", "N", kForScreen, toSay("the N smallest values"), setCount<&Options::bottom>},
};

#undef WORD_OPTION

// What the command needs of its operands, and of options taken together.
void checkCommand(Options& o, unsigned bit, std::vector<std::string> operands) {
    // The screen's indicator is an operand, not the command's name, so o.which is set here. The
    // operand is then removed, so that the check for leftover operands below sees the extra ones
    // alone.
    if (bit == kForScreen) {
        if (operands.empty()) throw UsageError(say("screen needs the indicator to run: BIGORDER or ORDER"));
        o.which = indicatorNamed(operands[0]);
        // The empty case is tested first, as the comparison after it reads the value.
        if (!o.which || *o.which == Indicator::First) throw UsageError(say("screen runs BIGORDER or ORDER, not \"%1\"", operands[0]));
        operands.erase(operands.begin());
    }
    // The texts may come from arguments and files in any mix, as long as they make three:
    // --source-file with two operands is 1 + 2. Operands are expected here, so this returns before
    // the check that refuses them.
    if (bit == kForText) {
        o.texts = operands;
        std::size_t count = o.texts.size();
        for (const std::string& f : o.textFiles) count += f.empty() ? 0 : 1;
        if (count != 3)
            throw UsageError(say("TEXT takes three texts, the source, the begin marker and the end marker, not %1", count));
        return;
    }
    // TEXT has returned and the screen's indicator is gone, so an operand still here belongs to
    // nothing.
    if (!operands.empty()) throw UsageError(say("unexpected argument \"%1\"", operands[0]));
    if (bit == kForScreen) {
        if (o.date && o.last) throw UsageError(say("--date and --last pick different bars: give one of them"));
        if (o.top && o.bottom) throw UsageError(say("--top and --bottom rank in opposite ways: give one of them"));
        return;
    }
    // The same day for both is allowed and leaves that one day. From here on the checks concern
    // BIGORDER, ORDER and FIRST, as the screen has returned.
    if (o.from && o.to && *o.from > *o.to) throw UsageError(say("--from is after --to: no day lies between them"));
    if (o.priceWord && o.svg.empty()) throw UsageError(say("--price draws a panel of the chart: give --svg FILE too"));
    if (!o.svgFields.empty()) {
        if (o.svg.empty()) throw UsageError(say("--svg-fields says what the chart draws: give --svg FILE too"));
        if (o.priceWord) throw UsageError(say("--price and --svg-fields draw different charts: give one of them"));
        // The height each field's plot would get from the size given, or from the default when
        // there is none. Under 30 pixels the chart is refused, and the message works the other
        // way: panelsHeight gives the total height at which these fields get 30 each.
        const int plot = fieldPlotHeight(o.svgFields.size(), o.sized ? std::optional<int>(o.height) : std::nullopt);
        if (plot < 30)
            throw UsageError(say("--size %1x%2 is too low for %3 fields: it takes a height of at least %4", o.width, o.height,
                                 o.svgFields.size(), static_cast<int>(panelsHeight(o.svgFields.size(), 30))));
    }
    if (o.csv && o.svg == "-") throw UsageError(say("--csv and --svg - would both write to standard output: give one of them"));
    if (o.priceWord && o.bars.empty()) throw UsageError(say("--price needs --bars FILE: the file's own days have no words"));
}

}  // namespace

// What runs each command is passed in, so the parsing does not depend on it. BIGORDER, ORDER and
// FIRST share one function, which tells them apart by o.which. Their names here have to match
// indicatorName: otherwise parseCommandLine would leave o.which empty, and runIndicator reads it
// without a test.
Table commandTable(CommandRun indicator, CommandRun text, CommandRun screen) {
    return {"datahost",
            {
                {"BIGORDER", kForBigOrder, "", toSay("one call of BIGORDER for an instrument: each bar's value, and why"),
                 kIndicatorAbout, indicator},
                {"ORDER", kForOrder, "", toSay("one call of ORDER, likewise"), kIndicatorAbout, indicator},
                {"FIRST", kForFirst, "", toSay("one call of FIRST over the bars of a CSV"), kIndicatorAbout, indicator},
                {"TEXT", kForText, "SOURCE BEGIN END", toSay("one call of the text export: the part of SOURCE between two markers"),
                 toSay("The text export: the part of SOURCE between the first BEGIN and the next END, markers\n"
                       "matched without regard to ASCII case. The DLL is called in the host's ANSI code page\n"
                       "(--code-page), to which the texts given as arguments are converted. -- ends the\n"
                       "options, for texts that begin with -. The export refuses nothing: exit status 0\n"
                       "whatever it returned (a text, the empty text or a null pointer), 2 on an error.\n"),
                 text},
                {"screen", kForScreen, "BIGORDER|ORDER", toSay("one indicator for every instrument of the data tree, as CSV"),
                 toSay("One call of the indicator for every statistics file of the data tree, through DATA.dll\n"
                       "loaded once, as the host's screen runs it. CSV on standard output:\n"
                       "  code,market,date,value,reason\n"
                       "one row an instrument (N rows with --last N): its value on the day of --date, or its last\n"
                       "value. A refused call, a bar without a value, a 0 the walk gave or a value from a record\n"
                       "cut short has the reason. --date and --last, --top and --bottom exclude each other.\n"
                       "Progress goes to standard error when it is a terminal. Exit status 0 when a row holds a\n"
                       "value, 1 when none does (every call refused, or no value on the bars asked for), 2 on\n"
                       "an error.\n"),
                 screen},
            },
            kOptions,
            toSay("DATA.dll is the one beside datahost.exe unless --dll names one. Files may be - for\n"
                  "standard input or output.\n"
                  "Exit status: 0 when the call returned a result; 1 when DATA.dll refused it (returned\n"
                  "-1), or when no row of a screen holds a value; 2 on an error, told in one line on\n"
                  "standard error. TEXT refuses nothing: 0 whatever it returned.\n")};
}

// Throws UsageError from checkCommand or wordNamed when the options do not fit together, so a line
// returned for a command to run has passed every check here.
CommandLine parseCommandLine(const Table& table, const std::vector<std::string>& args) {
    CommandLine line = table.parse(args);
    // Asked for help or the version, it returns before line.command is read and with the options
    // unchecked, so the caller has to look at these two flags first.
    if (line.help || line.version) return line;
    Options& o = line.options;
    const unsigned bit = line.command->bit;
    // For the screen the mask does not match, and checkCommand sets o.which from the operand.
    if (bit & kForIndicators) o.which = indicatorNamed(line.command->name);
    // Has to come before checkCommand, whose rules for --price test the word number and not the
    // name.
    if (!o.priceName.empty()) o.priceWord = wordNamed(o, o.priceName);
    // The operands are passed as a copy, so line.operands still holds the screen's indicator after
    // checkCommand has removed its own.
    checkCommand(o, bit, line.operands);
    return line;
}

// The folders as a phrase for a message, taken from kMarkets so that a market added there shows up
// here. Folders sh, sz and B$ grow as "sh", then "sh, sz", then "sh, sz or B$". Each join goes
// through say, so the comma and the last word follow the run's language. With a single folder,
// last has no effect.
std::string marketFolders(MarketList last) {
    std::string out;
    const std::size_t n = std::size(data::kMarkets);
    for (std::size_t i = 0; i < n; ++i) {
        const char* folder = data::kMarkets[i].folder;
        if (i == 0)
            out = folder;
        else if (i + 1 < n)
            out = say("%1, %2", out, folder);
        else
            out = last == MarketList::And ? say("%1 and %2", out, folder) : say("%1 or %2", out, folder);
    }
    return out;
}

}  // namespace datahost
