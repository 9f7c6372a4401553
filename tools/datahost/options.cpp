#include "tools/datahost/options.h"

#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/cli_args.h"
#include "tools/common/number_text.h"
#include "daystat/market.h"

#include <algorithm>
#include <iterator>

namespace datahost {

namespace {

using toolcommon::UsageError;

const char kUsage[] =
    "usage: datahost [--dll PATH] COMMAND ...\n"
    "  datahost BIGORDER --code CODE [--index] [--param1 X] [--param2 X] [--bars FILE] [--period N] [--csv] [--svg FILE]\n"
    "  datahost ORDER    --code CODE [--index] [--param1 X] [--param2 X] [--bars FILE] [--period N] [--csv] [--svg FILE]\n"
    "  datahost FIRST    --bars FILE [--code CODE] [--index] [--param1 X] [--param2 X] [--period N] [--csv] [--svg FILE]\n"
    "                    [--price WORD] [--size WxH] [--word2..--word8 COLUMN]\n"
    "  datahost TEXT SOURCE BEGIN END   (any of them as --source-file F, --begin-file F, --end-file F)\n"
    "                    [--encoding gbk|utf-8] [--code-page N]\n"
    "  datahost screen BIGORDER|ORDER [--market M]... [--param1 X] [--param2 X]\n"
    "                  [--date YYYY-MM-DD | --last N] [--top N | --bottom N] [--bars FILE] [--word2..--word8 COLUMN]\n"
    "  datahost --version\n"
    "DATA.dll is the one beside datahost.exe unless --dll names one. Files may be - for\n"
    "standard input or output. datahost COMMAND --help tells more.\n";

const char kIndicatorUsage[] =
    "usage: datahost BIGORDER|ORDER --code CODE [--index] [--param1 X] [--param2 X] [--bars FILE]\n"
    "       datahost FIRST --bars FILE [--code CODE] [--index] [--param1 X] [--param2 X]\n"
    "       ... [--dll PATH] [--period N] [--csv] [--svg FILE [--price WORD] [--size WxH]] [--word2..--word8 COLUMN]\n"
    "One call of the indicator through DATA.dll, then its return value, each bar's result,\n"
    "and why the slots that hold no plain value are what they are.\n"
    "  --code CODE    the instrument, as the host passes it: ASCII letters and digits (600000, 1A0001)\n"
    "  --index        the instrument is an index (000001 and 399001 are files only as an index)\n"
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
    "usage: datahost TEXT SOURCE BEGIN END [--dll PATH] [--encoding gbk|utf-8] [--code-page N]\n"
    "       (any of the three as --source-file F, --begin-file F, --end-file F)\n"
    "The text export: the part of SOURCE between the first BEGIN and the next END, markers\n"
    "matched without regard to ASCII case. The DLL is called in the host's ANSI code page,\n"
    "936 (GBK) unless --code-page names another (1252 for a host on a Western system).\n"
    "Texts given as arguments are converted to it. A file (F may be - for standard input)\n"
    "that is UTF-8 with non-ASCII text is converted from UTF-8, with a note; any other is\n"
    "taken as the bytes it holds. --encoding gbk takes every file's bytes as they are,\n"
    "--encoding utf-8 converts every one from UTF-8. -- ends the options, for texts that\n"
    "begin with -.\n";

const char kScreenUsage[] =
    "usage: datahost screen BIGORDER|ORDER [--market M]... [--param1 X] [--param2 X] [--dll PATH]\n"
    "                       [--date YYYY-MM-DD | --last N] [--top N | --bottom N] [--bars FILE]\n"
    "                       [--word2..--word8 COLUMN]\n"
    "One call of the indicator for every statistics file of the data tree, through DATA.dll\n"
    "loaded once, as the host's screen runs it. CSV on standard output:\n"
    "  code,market,date,value,reason\n"
    "one row an instrument (N rows with --last N): its value on the day of --date, or its last\n"
    "value. A refused call, a bar without a value, a 0 the walk gave or a value from a record\n"
    "cut short has the reason.\n"
    "  --market M     sh, sz or B$ (again for more; default all three)\n"
    "  --top N        the N largest values, largest first; --bottom N the N smallest\n"
    "  --bars FILE    the same bars for every instrument (default: each file's own days)\n"
    "Progress goes to standard error when it is a terminal.\n";

std::optional<Indicator> indicatorNamed(const std::string& name) {
    if (name == "BIGORDER") return Indicator::BigOrder;
    if (name == "ORDER") return Indicator::Order;
    if (name == "FIRST") return Indicator::First;
    return std::nullopt;
}

std::size_t countValue(const std::string& option, const std::string& v) {
    constexpr std::uint32_t kMax = 1000000000;
    const auto n = toolcommon::parseUnsigned(v, kMax);
    if (!n && toolcommon::allDigits(v, 0))
        throw UsageError(option + " " + v + " is out of range: it takes a whole number from 1 to " + std::to_string(kMax));
    if (!n || *n == 0) throw UsageError(option + " takes a whole number of 1 or more, not \"" + v + "\"");
    return *n;
}

void setParam(Options& o, const std::string& name, const std::string& v) {
    auto& p = o.params[name == "--param1" ? 0 : 1];
    p = toolcommon::parseFloat32Bits(v);
    if (p) return;
    if (toolcommon::isDecimal(v))
        throw UsageError(name + " " + v + " is out of range: a 32-bit float lies within -3.4e38 to 3.4e38");
    throw UsageError(name + " takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex digits, not \"" +
                     v + "\"");
}

void setPeriod(Options& o, const std::string& name, const std::string& v) {
    o.period = toolcommon::parseInt32(v);
    if (o.period) return;
    if (toolcommon::allDigits(v, v.compare(0, 1, "-") == 0 ? 1 : 0))
        throw UsageError(name + " " + v + " is out of range: a period type is a 32-bit whole number");
    throw UsageError(name + " takes a whole number such as 8 or 2, not \"" + v + "\"");
}

void setWordColumn(Options& o, const std::string& name, const std::string& v) {
    if (v.empty()) throw UsageError(name + " needs a column name");
    o.wordColumns[name[6] - '0'] = v;
}

void setSize(Options& o, const std::string&, const std::string& v) {
    const std::size_t x = v.find('x');
    const auto w = toolcommon::parseUnsigned(v.substr(0, x), 10000);
    const auto h = x == std::string::npos ? std::nullopt : toolcommon::parseUnsigned(v.substr(x + 1), 10000);
    if (!w || !h || *w < 200 || *h < 120)
        throw UsageError("--size takes WIDTHxHEIGHT in pixels, at least 200x120, not \"" + v + "\"");
    o.width = static_cast<int>(*w);
    o.height = static_cast<int>(*h);
}

void setSvg(Options& o, const std::string&, const std::string& v) {
    if (v != "-" && (v.size() < 5 || !toolcommon::endsWithName(v, ".svg")))
        throw UsageError("--svg " + v + ": the chart is SVG; name a file ending in .svg, or - for standard output");
    o.svg = v;
}

void setTextFile(Options& o, const std::string& name, const std::string& v) {
    const int k = name == "--source-file" ? 0 : name == "--begin-file" ? 1 : 2;
    o.textFiles[k] = v;
}

void setEncoding(Options& o, const std::string&, const std::string& v) {
    const std::string lower = toolcommon::asciiLower(v);
    if (lower == "gbk")
        o.encoding = TextEncoding::HostBytes;
    else if (lower == "utf-8" || lower == "utf8")
        o.encoding = TextEncoding::Utf8;
    else
        throw UsageError("--encoding takes gbk (the bytes as they are) or utf-8, not \"" + v + "\"");
}

// What a host's ANSI code page can be: the single- and double-byte ones a
// system runs in (936, 1252, 950 and the like), by number.
bool hostCodePage(unsigned cp) {
    return cp == 874 || cp == 932 || cp == 936 || cp == 949 || cp == 950 || (cp >= 1250 && cp <= 1258);
}

void setCodePage(Options& o, const std::string& name, const std::string& v) {
    const auto n = toolcommon::parseUnsigned(v, 65535);
    if (!n || !hostCodePage(*n))
        throw UsageError(name + " takes the number of an ANSI code page a host runs in, such as 936 (Chinese, GBK), "
                                "950, 932, 949 or 1250 to 1258, not \"" + v + "\"");
    o.codePage = *n;
}

// "sh, sz or B$": the markets' folders, as --market takes them.
std::string marketFolders() {
    std::string out;
    const std::size_t n = std::size(data::kMarkets);
    for (std::size_t i = 0; i < n; ++i)
        out += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + data::kMarkets[i].folder;
    return out;
}

void setMarket(Options& o, const std::string&, const std::string& v) {
    const auto& markets = data::kMarkets;
    if (std::none_of(std::begin(markets), std::end(markets), [&](const data::Market& m) { return toolcommon::sameName(v, m.folder); }))
        throw UsageError("--market takes " + marketFolders() + ", not \"" + v + "\"");
    o.markets.push_back(v);
}

void setDate(Options& o, const std::string&, const std::string& v) {
    o.date = toolcommon::parseIsoDate(v);
    if (!o.date) throw UsageError("--date takes a day written YYYY-MM-DD, not \"" + v + "\"");
}

void setCount(Options& o, const std::string& name, const std::string& v) {
    auto& slot = name == "--last" ? o.last : name == "--top" ? o.top : o.bottom;
    slot = countValue(name, v);
}

// Where a word can be named: word7, 7, or the column mapped to it.
int wordNamed(const Options& o, const std::string& v) {
    for (const auto& [word, column] : o.wordColumns)
        if (column == v) return word;
    const std::string digits = v.compare(0, 4, "word") == 0 ? v.substr(4) : v;
    if (digits.size() == 1 && digits[0] >= '2' && digits[0] <= '8') return digits[0] - '0';
    throw UsageError("--price takes a bar word, word2 to word8, or a column given to --word2..--word8, not \"" + v + "\"");
}

#define WORD_OPTION(n) {"--word" #n, true, kForIndicators | kForScreen, setWordColumn}

const std::vector<OptionRow> kOptions = {
    {"--dll", true, kForAll, [](Options& o, const std::string&, const std::string& v) { o.dll = v; }},
    {"--code", true, kForIndicators, [](Options& o, const std::string&, const std::string& v) { o.code = v; }},
    {"--index", false, kForIndicators, [](Options& o, const std::string&, const std::string&) { o.index = true; }},
    {"--period", true, kForIndicators, setPeriod},
    {"--param1", true, kForIndicators | kForScreen, setParam},
    {"--param2", true, kForIndicators | kForScreen, setParam},
    {"--bars", true, kForIndicators | kForScreen, [](Options& o, const std::string&, const std::string& v) { o.bars = v; }},
    WORD_OPTION(2),
    WORD_OPTION(3),
    WORD_OPTION(4),
    WORD_OPTION(5),
    WORD_OPTION(6),
    WORD_OPTION(7),
    WORD_OPTION(8),
    {"--csv", false, kForIndicators, [](Options& o, const std::string&, const std::string&) { o.csv = true; }},
    {"--svg", true, kForIndicators, setSvg},
    {"--price", true, kForIndicators, [](Options& o, const std::string&, const std::string& v) { o.priceName = v; }},
    {"--size", true, kForIndicators, setSize},
    {"--source-file", true, kForText, setTextFile},
    {"--begin-file", true, kForText, setTextFile},
    {"--end-file", true, kForText, setTextFile},
    {"--encoding", true, kForText, setEncoding},
    {"--code-page", true, kForText, setCodePage},
    {"--market", true, kForScreen, setMarket},
    {"--date", true, kForScreen, setDate},
    {"--last", true, kForScreen, setCount},
    {"--top", true, kForScreen, setCount},
    {"--bottom", true, kForScreen, setCount},
};

#undef WORD_OPTION

const OptionRow* optionNamed(const std::string& name) {
    for (const OptionRow& s : kOptions)
        if (name == s.name) return &s;
    return nullptr;
}

void checkCommand(const Options& o) {
    if (*o.command == Command::Text) {
        std::size_t count = o.texts.size();
        for (const std::string& f : o.textFiles) count += f.empty() ? 0 : 1;
        if (count != 3)
            throw UsageError("TEXT takes three texts, the source, the begin marker and the end marker, not " +
                             std::to_string(count));
        return;
    }
    if (!o.texts.empty()) throw UsageError("unexpected argument \"" + o.texts[0] + "\"");
    if (*o.command == Command::Screen) {
        if (!o.which) throw UsageError("screen needs the indicator to run: BIGORDER or ORDER");
        if (o.date && o.last) throw UsageError("--date and --last pick different bars: give one of them");
        if (o.top && o.bottom) throw UsageError("--top and --bottom rank in opposite ways: give one of them");
        return;
    }
    if (o.bars.empty() && *o.which == Indicator::First) throw UsageError("FIRST needs --bars FILE: it reads the bars' word7");
    if (!o.code && *o.which != Indicator::First) throw UsageError(o.commandName + " needs --code CODE");
    if (o.priceWord && o.svg.empty()) throw UsageError("--price draws a panel of the chart: give --svg FILE too");
    if (o.csv && o.svg == "-") throw UsageError("--csv and --svg - would both write to standard output: give one of them");
    if (o.priceWord && o.bars.empty()) throw UsageError("--price needs --bars FILE: the file's own days have no words");
}

}  // namespace

const std::vector<OptionRow>& optionTable() { return kOptions; }

unsigned commandBit(const Options& o) {
    if (!o.command) return 0;
    switch (*o.command) {
        case Command::Text: return kForText;
        case Command::Screen: return kForScreen;
        case Command::Indicator: break;
    }
    return *o.which == Indicator::BigOrder ? kForBigOrder : *o.which == Indicator::Order ? kForOrder : kForFirst;
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    toolcommon::ArgCursor cursor(args);
    struct Given {
        const OptionRow* row;
        std::string value;
    };
    std::vector<Given> given;
    for (toolcommon::ArgCursor::Kind k; (k = cursor.next()) != toolcommon::ArgCursor::End;) {
        if (k == toolcommon::ArgCursor::Operand) {
            const std::string& a = cursor.operand();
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
            }
            continue;
        }
        // Help and the version wherever an option may stand, whatever else is given.
        if (cursor.isHelp()) {
            o.help = true;
            continue;
        }
        if (cursor.isVersion()) {
            o.version = true;
            continue;
        }
        const OptionRow* row = optionNamed(cursor.name());
        if (!row) throw cursor.unknown("");
        std::string value;
        if (row->takesValue)
            value = cursor.value();
        else
            cursor.flag();
        given.push_back({row, value});
    }
    if (o.help || o.version) return o;
    if (!o.command) throw UsageError("name a command: BIGORDER, ORDER, FIRST, TEXT or screen");
    const unsigned bit = commandBit(o);
    for (const Given& g : given)
        if (!(g.row->commands & bit)) throw UsageError(std::string(g.row->name) + " does not apply to " + o.commandName);
    for (const Given& g : given) g.row->apply(o, g.row->name, g.value);
    if (!o.priceName.empty()) o.priceWord = wordNamed(o, o.priceName);
    checkCommand(o);
    return o;
}

const char* usageText(const Options& o) {
    if (!o.command) return kUsage;
    return *o.command == Command::Text ? kTextUsage : *o.command == Command::Screen ? kScreenUsage : kIndicatorUsage;
}

}  // namespace datahost
