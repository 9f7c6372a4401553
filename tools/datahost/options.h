// datahost's command line: the commands, and every option from one table
// that says whether it takes a value and which commands it applies to.
#pragma once

#include "tools/common/plugin_rules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

using toolcommon::Indicator;

enum class Command { Indicator, Text, Screen };

// How the files of TEXT are read: UTF-8 when they are valid UTF-8 with
// non-ASCII text, else their bytes as they are; or as the user says.
enum class TextEncoding { Detect, HostBytes, Utf8 };

struct Options {
    std::optional<Command> command;
    std::optional<Indicator> which;  // the indicator called, or screened
    std::string commandName;
    bool help = false;
    bool version = false;
    std::string dll, svg, bars;
    bool csv = false;
    std::optional<std::string> code;
    bool index = false;
    std::optional<std::int32_t> period;
    std::optional<std::uint32_t> params[2];
    std::map<int, std::string> wordColumns;  // word number to the column that holds it
    std::string priceName;                    // --price as given: word7, 7 or a mapped column
    int priceWord = 0;                        // the bar word it names, or 0
    int width = 720, height = 280;
    std::string textFiles[3];        // source, begin marker, end marker
    std::vector<std::string> texts;  // the texts given as arguments
    TextEncoding encoding = TextEncoding::Detect;
    unsigned codePage = 936;  // the host's ANSI code page, in which the DLL is called
    std::vector<std::string> markets;
    std::optional<std::int64_t> date;
    std::optional<std::size_t> last;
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

struct OptionRow {
    const char* name;
    bool takesValue;
    unsigned commands;
    // Reads the value (empty for a flag) into the options; throws UsageError.
    void (*apply)(Options& o, const std::string& name, const std::string& value);
};

const std::vector<OptionRow>& optionTable();
// The bit of the command the options name (the indicator's, for one).
unsigned commandBit(const Options& o);

// Throws UsageError for anything the command line gets wrong.
Options parseOptions(const std::vector<std::string>& args);

// The usage text of the command, or of datahost itself.
const char* usageText(const Options& o);

}  // namespace datahost
