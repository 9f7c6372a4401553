/*
 * Finds the command a user typed and lays out the usage texts, working from the plain text rows
 * that the templates in the header extract from their tables. For a usage text, shownOptions first
 * reduces the option rows to labels for a set of command bits; those labels then go into a
 * synopsis and into two aligned columns. Translation happens through say as the pieces are
 * assembled, so lists and templates follow the run's language. Nothing is kept between calls, and
 * a command that matches no row ends in a UsageError.
 */
#include "tools/common/command_table.h"

#include "tools/common/ascii_case.h"
#include "tools/common/messages.h"

#include <algorithm>
#include <cstdint>

namespace toolcommon {

namespace {

// Applies to the synopsis that wrapped lays out. Help and summary lines in twoColumns break just
// where their text holds a '\n'.
constexpr std::size_t kLineWidth = 100;

// Edits from a to b: a character put in, left out, changed, or two side by
// side swapped ("dupm" is one from "dump").
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b, so the
    // extra row and column stand for an empty prefix and index i in d goes with a[i - 1].
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // For "dupm" and "dump" at i = j = 4, the last two letters are crossed, so the result
            // is d[2][2] + 1 = 1; without this step the swap would cost two changes.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// "a, b and c" (or "or c"), joined as the run's language joins a list.
enum class Last { And, Or };
// The list built so far goes back in as %1 of the next pattern, so three names grow as "a", "a,
// b", "a, b and c". An empty table gives an empty string.
std::string listOf(const std::vector<CommandText>& commands, Last last) {
    std::string out;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i == 0)
            out = commands[i].name;
        else if (i + 1 < commands.size())
            out = say("%1, %2", out, commands[i].name);
        else
            out = last == Last::And ? say("%1 and %2", out, commands[i].name) : say("%1 or %2", out, commands[i].name);
    }
    return out;
}

unsigned allBits(const std::vector<CommandText>& commands) {
    unsigned bits = 0;
    for (const CommandText& c : commands) bits |= c.bit;
    return bits;
}

// The options that apply to a command, in table order, as the usage names
// them: a row without help joins the one before it ("--word2..--word8").
struct Shown {
    std::string label;  // "--code CODE"
    const OptionText* row;
};
std::vector<Shown> shownOptions(const std::vector<OptionText>& options, unsigned bit) {
    std::vector<Shown> out;
    std::string first;
    for (const OptionText& o : options) {
        if (!(o.commands & bit)) continue;
        // The joined row rewrites the label from the first name of the run, so the label grows
        // from "--word2..--word3" to "--word2..--word4". The entry keeps pointing at the first
        // row, whose help and requiredBy then speak for the whole run. With nothing before it to
        // join, a row without help gets an entry of its own.
        if (!o.help && !out.empty()) {
            out.back().label = first + ".." + o.name + (o.value ? std::string(" ") + o.value : "");
            continue;
        }
        first = o.name;
        out.push_back({first + (o.value ? std::string(" ") + o.value : ""), &o});
    }
    return out;
}

// The columns a UTF-8 text takes on a terminal: two for a character of the
// wide East Asian blocks (Chinese, full-width punctuation), one for another.
std::size_t columnsOf(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; a stray continuation byte counts as one column.
        // The mask on the next line keeps the lead byte's payload bits, for example 0x7F >> 3 =
        // 0x0F for a three-byte character.
        const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        std::uint32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
        columns += wide ? 2 : 1;
        i += length;
    }
    return columns;
}

// The words, with a line broken before one that would pass the width; the
// lines after the first begin under the first word.
std::string wrapped(const std::string& start, const std::vector<std::string>& words) {
    const std::size_t indent = columnsOf(start);
    std::string out = start;
    std::size_t line = indent;  // columns
    bool spaced = start.empty() || start.back() == ' ';
    for (const std::string& w : words) {
        // Requiring line > indent keeps a word too wide for any line from leaving an empty line
        // before it. The 1 is the space that would precede the word; after a break the indent
        // takes its place.
        if (line > indent && line + 1 + columnsOf(w) > kLineWidth) {
            out += "\n" + std::string(indent, ' ');
            line = indent;
        } else if (!spaced) {
            out += " ";
            ++line;
        }
        out += w;
        line += columnsOf(w);
        spaced = false;
    }
    return out + "\n";
}

// Label and text in two columns; the text's own lines under one another.
std::string twoColumns(const std::string& label, const std::string& text, std::size_t width) {
    std::string out = "  " + label;
    // width must be at least label.size(), or the unsigned subtraction wraps; both callers pass
    // the longest label's size. Continuation lines are indented by width + 4: the two leading
    // spaces, the label column and the gap of two.
    out += std::string(width + 2 - label.size(), ' ');
    for (char c : text) out += c == '\n' ? "\n" + std::string(width + 4, ' ') : std::string(1, c);
    return out + "\n";
}

}  // namespace

std::size_t commandIndex(const std::vector<CommandText>& commands, const std::string& name) {
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (sameName(name, commands[i].name)) return i;
    const std::string typed = asciiLower(name);
    const CommandText* nearest = nullptr;
    // The tolerance grows with what was typed: one edit for up to five characters, two for six,
    // three for nine. It then shrinks to the best distance found, and since a later row must beat
    // that strictly, a tie goes to the earlier row.
    std::size_t best = std::max<std::size_t>(1, typed.size() / 3);
    for (const CommandText& c : commands) {
        const std::size_t d = editDistance(typed, asciiLower(c.name));
        if (d <= best && (!nearest || d < best)) {
            nearest = &c;
            best = d;
        }
    }
    const std::string all = listOf(commands, Last::And);
    if (nearest)
        throw UsageError(say("unknown command \"%1\": did you mean %2? (the commands are %3)", name, nearest->name, all));
    throw UsageError(say("unknown command \"%1\" (the commands are %2)", name, all));
}

UsageError noCommand(const std::vector<CommandText>& commands) {
    return UsageError(say("name a command: %1", listOf(commands, Last::Or)));
}

std::string toolUsage(const char* tool, const std::vector<CommandText>& commands, const std::vector<OptionText>& options,
                      const char* about) {
    std::string synopsis = tool;
    // An option enters the tool's synopsis when its bits cover every command; one that some
    // commands lack is left to their own usage.
    for (const Shown& s : shownOptions(options, allBits(commands)))
        if ((s.row->commands & allBits(commands)) == allBits(commands)) synopsis += " [" + s.label + "]";
    std::string out = say("usage: %1 COMMAND ...", synopsis) + "\n";
    std::vector<std::string> lefts;
    std::size_t width = 0;
    for (const CommandText& c : commands) {
        std::string left = c.name;
        // Required options stand beside the command's name here, without brackets. All the left
        // sides are collected before any line is written, because the column width depends on the
        // longest.
        for (const Shown& s : shownOptions(options, c.bit))
            if (s.row->requiredBy & c.bit) left += " " + s.label;
        if (*c.operands) left += std::string(" ") + c.operands;
        width = std::max(width, left.size());
        lefts.push_back(left);
    }
    for (std::size_t i = 0; i < commands.size(); ++i) out += twoColumns(lefts[i], say(commands[i].summary), width);
    return out + say(about) +
           say("%1 COMMAND --help tells more of a command; %1 --version names this version;\n"
               "--lang zh or --lang en picks the language of its messages.\n",
               tool);
}

std::string commandUsage(const char* tool, const CommandText& command, const std::vector<OptionText>& options) {
    const std::vector<Shown> shown = shownOptions(options, command.bit);
    std::vector<std::string> words;
    // Required options come first and bare, then the optional ones in brackets. Each label, and
    // the operands as a whole, is a single word to wrapped, so a line never breaks between an
    // option and its value.
    for (const Shown& s : shown)
        if (s.row->requiredBy & command.bit) words.push_back(s.label);
    for (const Shown& s : shown)
        if (!(s.row->requiredBy & command.bit)) words.push_back("[" + s.label + "]");
    if (*command.operands) words.push_back(command.operands);
    std::string out = wrapped(say("usage: %1 %2", tool, command.name) + " ", words) + say(command.about);
    if (shown.empty()) return out;
    std::size_t width = 0;
    for (const Shown& s : shown) width = std::max(width, s.label.size());
    out += say("options:") + "\n";
    for (const Shown& s : shown) out += twoColumns(s.label, say(s.row->help), width);
    return out;
}

}  // namespace toolcommon
