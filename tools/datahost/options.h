// datahost's command line: one table of its commands and one of its options,
// which says what each takes, which commands it applies to, and its help.
#pragma once

#include "tools/common/command_table.h"
#include "tools/common/csv_table.h"
#include "tools/common/plugin_rules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

// How the files of TEXT are read: UTF-8 when they are valid UTF-8 with
// non-ASCII text, else their bytes as they are; or as the user says.
enum class TextEncoding { Detect, HostBytes, Utf8 };

struct Options {
    std::optional<toolcommon::Indicator> which;  // the indicator called, or screened
    std::string dll, svg, bars;
    bool csv = false;
    std::optional<std::string> code;
    bool index = false;
    std::optional<std::int32_t> period;
    std::optional<std::uint32_t> params[2];
    std::map<int, std::string> wordColumns;  // word number to the column that holds it
    toolcommon::ColumnAliases columnAliases;  // --column: other names of --bars' columns
    std::string priceName;                    // --price as given: word7, 7 or a mapped column
    int priceWord = 0;                        // the bar word it names, or 0
    int width = 720, height = 280;
    bool sized = false;                // --size given
    std::vector<std::size_t> svgFields;  // the statistics file's fields to draw, into kValueFields
    std::string textFiles[3];        // source, begin marker, end marker
    std::vector<std::string> texts;  // the texts given as arguments
    TextEncoding encoding = TextEncoding::Detect;
    unsigned codePage = 936;  // the host's ANSI code page, in which the DLL is called
    std::vector<std::string> markets;
    std::optional<std::int64_t> date;
    std::optional<std::size_t> last;
    std::optional<std::int64_t> from, to;  // the days of the rows a single call shows
    std::optional<std::size_t> top, bottom;
};

// The commands an option applies to, as bits.
enum : unsigned {
    kForBigOrder = 1,
    kForOrder = 2,
    kForFirst = 4,
    kForText = 8,
    kForScreen = 16,
    kForIndicators = kForBigOrder | kForOrder | kForFirst,
    kForAll = kForIndicators | kForText | kForScreen,
};

struct Session;
// What runs a command: the program's, which alone can call the DLL.
using CommandRun = int (*)(const Options& o, const Session& s);
using Table = toolcommon::ToolTable<Options, CommandRun>;
using CommandLine = toolcommon::CommandLine<Options, CommandRun>;

// datahost's commands and options; BIGORDER, ORDER and FIRST run through
// indicator, TEXT through text, screen through screen.
Table commandTable(CommandRun indicator, CommandRun text, CommandRun screen);

// The table's parse, then what the command needs of the operands and of the
// options together (three texts for TEXT, --price with --svg, ...); throws
// UsageError for anything the command line gets wrong.
CommandLine parseCommandLine(const Table& table, const std::vector<std::string>& args);

// The markets' folders from the market table as a list in the run's
// language: marketFolders(MarketList::Or) is "sh, sz or B$".
enum class MarketList { And, Or };
std::string marketFolders(MarketList last);

}  // namespace datahost
