// A gettext catalogue (.po) as text: each message's English form, its
// plural's, and the translation. Only what the tools' catalogues use is
// read: comments, msgctxt-free entries, msgid, msgid_plural, msgstr and
// msgstr[N], each string in one or more quoted pieces with C escapes.
#pragma once

#include <string>
#include <vector>

namespace toolcommon {

struct PoEntry {
    std::string id, plural;  // plural empty for a message with one form
    std::vector<std::string> translations;  // msgstr, or msgstr[0], msgstr[1]...
    int line = 0;           // of its msgid, for the catalogue's own test
};

// The entries in the text, the header (msgid "") left out. Throws
// std::runtime_error naming the line of anything else.
std::vector<PoEntry> readPoCatalogue(const std::string& text);

}  // namespace toolcommon
