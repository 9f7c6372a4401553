// The Chinese catalogue against the tools' sources: every text the code says
// through say, sayCount or toSay has its Chinese form, with the same
// arguments, and the catalogue holds nothing the code no longer says.
#include "tools/common/po_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using toolcommon::PoEntry;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text, not an error.
std::string wholeFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a text says of its arguments: the set of %N in it.
std::set<char> argumentsOf(const std::string& text) {
    // A set, so order and repeats do not matter: "%2 of %1, %1" gives 1 and 2, and a translation
    // may rearrange them.
    std::set<char> out;
    // Stops one short of the end because text[i + 1] is read, so a lone % at the end is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] >= '1' && text[i + 1] <= '9') out.insert(text[i + 1]);
        ++i;  // "%%" too
    }
    return out;
}

// One call found in the sources. where is "file:line", put before the fault messages.
struct Said {
    std::string one, many;  // many only for a count
    std::string where;
};

// Reads the string literals, adjacent ones joined, starting at s[at]
// (whitespace and comments before them passed over). False where the
// argument is no literal.
bool literalAt(const std::string& s, std::size_t& at, std::string& out) {
    // Becomes true with the first literal, so the end of a run of literals is told apart from an
    // argument that never was one. out is added to, not cleared, and must come in empty.
    bool any = false;
    for (;;) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
        if (s.compare(at, 2, "//") == 0) {
            // Moves to the newline, which the next round passes over as whitespace.
            at = s.find('\n', at);
            continue;
        }
        if (at >= s.size() || s[at] != '"') return any;
        for (++at; at < s.size() && s[at] != '"'; ++at) {
            char c = s[at];
            if (c == '\\') {
                // The escape is resolved so that the text equals the catalogue's id. For others
                // than n and t the character after the backslash stands for itself, as in \" and
                // \\.
                switch (s[++at]) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                default: c = s[at];
                }
            }
            out += c;
        }
        // Past the closing quote; the next round joins a literal that follows, so "a" "b" is read
        // as ab.
        ++at;
        any = true;
    }
}

// Passes over one argument, to the comma after it at its own depth.
void skipArgument(const std::string& s, std::size_t& at) {
    // Counts brackets opened inside the argument. In f(a, b), "x" the comma after a is at depth 1
    // and passed over, and the one after the bracket ends the argument.
    int depth = 0;
    for (; at < s.size(); ++at) {
        const char c = s[at];
        if (c == '"') {
            // Commas and brackets inside a string literal must not count, so the literal is passed
            // over whole, escaped quotes included.
            for (++at; at < s.size() && s[at] != '"'; ++at)
                if (s[at] == '\\') ++at;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            // A closing bracket at depth 0 is the call's own: there is no further argument, and at
            // stays on the bracket, where the caller finds no comma.
            if (depth-- == 0) return;
        } else if (c == ',' && depth == 0) {
            return;
        }
    }
}

// A plain text search, not a parser: it takes calls whose text is a literal and passes over the
// rest, such as declarations and texts held in variables.
std::vector<Said> saidIn(const fs::path& file) {
    const std::string s = wholeFile(file);
    std::vector<Said> out;
    for (const char* call : {"say(", "toSay(", "sayCount("}) {
        const std::string name(call);
        for (std::size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + 1)) {
            // A letter, digit or underscore before the match means it is the tail of a longer
            // name, not this call.
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(s[at - 1])) || s[at - 1] == '_')) continue;
            std::size_t p = at + name.size();
            Said said;
            // The line is the number of newlines before the call plus 1.
            said.where = file.filename().string() + ":" + std::to_string(std::count(s.begin(), s.begin() + at, '\n') + 1);
            if (name == "sayCount(") {
                // The count comes first and may be any expression, so it is passed over; then
                // follow the text for one and, after the next comma, the text for many.
                skipArgument(s, p);
                if (p >= s.size() || s[p] != ',') continue;
                ++p;
                if (!literalAt(s, p, said.one)) continue;
                while (p < s.size() && s[p] != ',') ++p;
                ++p;
                if (!literalAt(s, p, said.many)) continue;
            } else if (!literalAt(s, p, said.one)) {
                continue;  // a text marked with toSay where it was written
            }
            out.push_back(said);
        }
    }
    return out;
}

// Keyed by the English text. Faults are gathered, not raised, so that one run shows them all.
struct Catalogue {
    std::map<std::string, PoEntry> entries;
    std::vector<std::string> faults;
};

Catalogue readCatalogue() {
    Catalogue c;
    // Looks in the folder itself, not below it; a missing CATALOGUE_DIR throws and fails the test.
    for (const auto& f : fs::directory_iterator(fs::path(CATALOGUE_DIR))) {
        if (f.path().extension() != ".po") continue;
        for (PoEntry& e : toolcommon::readPoCatalogue(wholeFile(f.path()))) {
            const std::string where = f.path().filename().string() + ":" + std::to_string(e.line);
            // emplace keeps the first entry of an id, also across files, and the second is
            // reported.
            if (!c.entries.emplace(e.id, e).second) c.faults.push_back(where + ": said twice: " + e.id);
        }
    }
    return c;
}

std::vector<Said> everythingSaid() {
    std::vector<Said> out;
    // Folders are listed by hand and read without their subfolders. Texts in a folder left out
    // here go unchecked, and their catalogue entries are reported as no longer said.
    for (const char* dir : {"common", "statfile", "datahost", "system"})
        for (const auto& f : fs::directory_iterator(fs::path(TOOLS_SOURCE_DIR) / dir)) {
            const auto ext = f.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            for (Said& s : saidIn(f.path())) out.push_back(std::move(s));
        }
    return out;
}

TEST(Catalogue, EveryTextTheToolsSayHasItsChineseFormWithTheSameArguments) {
    const Catalogue c = readCatalogue();
    std::vector<std::string> faults = c.faults;
    const std::vector<Said> said = everythingSaid();
    // If the search found nothing, the loop below would have nothing to check, so that is a
    // failure of its own.
    ASSERT_FALSE(said.empty());
    for (const Said& s : said) {
        const auto found = c.entries.find(s.one);
        if (found == c.entries.end()) {
            faults.push_back(s.where + ": no Chinese form for \"" + s.one + "\"");
            continue;
        }
        const PoEntry& e = found->second;
        // many is empty for say and toSay, so this also catches a plural in the catalogue for a
        // text said without a count.
        if (e.plural != s.many) faults.push_back(s.where + ": the catalogue's plural differs for \"" + s.one + "\"");
        // The arguments of both forms together, since the text for one may leave the number out:
        // "a file in %1" and "%2 files in %1" ask for 1 and 2 in each translation.
        std::set<char> args = argumentsOf(s.one);
        for (char a : argumentsOf(s.many)) args.insert(a);
        for (const std::string& t : e.translations) {
            if (t.empty()) faults.push_back(s.where + ": empty Chinese form for \"" + s.one + "\"");
            else if (argumentsOf(t) != args) faults.push_back(s.where + ": the Chinese form's arguments differ for \"" + s.one + "\"");
        }
    }
    for (const auto& entry : c.entries) {
        const std::string& id = entry.first;
        const PoEntry& e = entry.second;
        // Compared by the text for one, which is the catalogue's key; a changed plural is caught
        // in the loop above.
        const bool used = std::any_of(said.begin(), said.end(), [&](const Said& s) { return s.one == id; });
        if (!used) faults.push_back("catalogue line " + std::to_string(e.line) + ": no longer said: \"" + id + "\"");
    }
    // Joined into one message, so a single failure lists what has to be mended in the catalogue.
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
