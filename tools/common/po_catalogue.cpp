/*
 * Reads a catalogue in one pass, line by line, into a list of entries. A keyword line puts its
 * string into the one entry being built, and a line that is only a string is appended to whichever
 * string came last. A new msgid, or the end of the text, closes the entry before it, which is then
 * checked and stored. The first line that does not fit throws, so a caller gets the whole list or
 * none.
 */
#include "tools/common/po_catalogue.h"

#include <stdexcept>

namespace toolcommon {
namespace {

[[noreturn]] void fault(int line, const std::string& what) {
    throw std::runtime_error("catalogue line " + std::to_string(line) + ": " + what);
}

// The quoted piece at the start of s, its escapes undone.
std::string quoted(const std::string& s, int line) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') fault(line, "expected a quoted string");
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"') fault(line, "a quote inside a string must be escaped");
        if (c == '\\') {
            // The escaped character must lie before the closing quote. In the four characters "a\"
            // the backslash is at 2 and 2 + 2 >= 4, so the last quote cannot serve as both escaped
            // and closing.
            if (i + 2 >= s.size()) fault(line, "a string ends in a backslash");
            switch (s[++i]) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case '"': c = '"'; break;
            case '\\': c = '\\'; break;
            default: fault(line, "an escape it does not know");
            }
        }
        out += c;
    }
    return out;
}

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::vector<PoEntry> readPoCatalogue(const std::string& text) {
    std::vector<PoEntry> out;
    PoEntry entry;
    // Points into entry, whose translations may move when one is added, so each push_back is
    // followed at once by a new into.
    std::string* into = nullptr;  // where a continued string goes
    bool open = false;
    const auto close = [&] {
        // Tested here and not at the msgid line, because a long msgid may start as "" and get its
        // text from the lines below; there it would look like the header.
        if (open && !(entry.id.empty() && entry.plural.empty())) {
            if (entry.translations.empty()) fault(entry.line, "msgid without msgstr");
            out.push_back(entry);
        }
        entry = PoEntry();
        into = nullptr;
        open = false;
    };
    int number = 0;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '"') {
            if (!into) fault(number, "a string continues nothing");
            *into += quoted(line, number);
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) fault(number, "expected a keyword and a string");
        const std::string keyword = line.substr(0, space);
        const std::string value = quoted(trimmed(line.substr(space)), number);
        if (keyword == "msgid") {
            close();
            open = true;
            entry.line = number;
            entry.id = value;
            into = &entry.id;
        } else if (!open) {
            fault(number, keyword + " before a msgid");
        } else if (keyword == "msgid_plural" && entry.translations.empty()) {
            entry.plural = value;
            into = &entry.plural;
        } else if (keyword == "msgstr" && entry.plural.empty() && entry.translations.empty()) {
            entry.translations.push_back(value);
            into = &entry.translations.back();
        } else if (keyword == "msgstr[" + std::to_string(entry.translations.size()) + "]" && !entry.plural.empty()) {
            // The index must equal the number of translations so far, so the forms come as 0, 1, 2
            // with no gap or repeat.
            entry.translations.push_back(value);
            into = &entry.translations.back();
        } else {
            fault(number, "unexpected " + keyword);
        }
    }
    close();
    return out;
}

}  // namespace toolcommon
