// TEXT: one call of the text export, in the host's ANSI code page, and the
// texts it was given and returned, shown as characters and as bytes.
#include "tools/datahost/session.h"

#include "hostkit/export_names.h"
#include "tools/common/messages.h"
#include "tools/common/tool_files.h"
#include "tools/datahost/code_page.h"
#include "tools/datahost/host_calls.h"
#include "tools/datahost/text_encoding.h"

#include <stdexcept>

namespace datahost {

namespace {

using toolcommon::say;
using toolcommon::toSay;

const char* const kTextFileOptions[3] = {"--source-file", "--begin-file", "--end-file"};
const char* const kTextNames[3] = {toSay("the source"), toSay("the begin marker"), toSay("the end marker")};

// A text file's bytes for the call: UTF-8 converted to the code page where it
// is UTF-8 (or said to be), else the bytes as they are.
std::string textFromFile(const std::string& path, TextEncoding encoding, unsigned codePage) {
    const std::vector<std::uint8_t> bytes = toolcommon::readInput(path);
    const std::string shown = shownPath(path);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0)
            throw std::runtime_error(say("%1 holds a NUL byte at offset %2, where a text would end", shown, i));
    std::string text(bytes.begin(), bytes.end());
    const bool utf8 = encoding == TextEncoding::Utf8 || (encoding == TextEncoding::Detect && isUtf8Text(text));
    if (!utf8) return text;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark is no part of the text
    const std::string cp = std::to_string(codePage);
    std::string out = toCodePage(text, codePage, shown, say("; --encoding gbk takes the file's bytes as they are"), true);
    if (encoding == TextEncoding::Detect)
        note(say("note: %1 is UTF-8: converted to code page %2 (--encoding gbk takes its bytes as they are)", shown, cp));
    return out;
}

}  // namespace

int runText(const Options& o, const Session& session) {
    std::string texts[3];
    std::size_t next = 0;
    for (int k = 0; k < 3; ++k) {
        if (!o.textFiles[k].empty())
            texts[k] = textFromFile(o.textFiles[k], o.encoding, o.codePage);
        else
            texts[k] = toCodePage(o.texts.at(next++), o.codePage, say(kTextNames[k]),
                                  say("; give its bytes in a file with %1", kTextFileOptions[k]));
    }
    // The export's name is stored in code page 936, whatever the host's own.
    const std::string exportName = fromCodePage(hostkit::kTextExportName, 936);
    const char resultSlot[1] = {0};
    const auto* result = reinterpret_cast<const char*>(callExport(
        reinterpret_cast<const void*>(session.dll->textBetween),
        {hostkit::argOf(texts[0].c_str()), hostkit::argOf(texts[1].c_str()), hostkit::argOf(texts[2].c_str()),
         hostkit::argOf(resultSlot)},
        exportName));
    const unsigned cp = o.codePage;
    std::printf("%s\n", session.dllLine.c_str());
    printField("call", say("TEXT (%1), in code page %2", exportName, cp));
    printField("source", shownText(texts[0], cp));
    printField("begin", shownText(texts[1], cp));
    printField("end", shownText(texts[2], cp));
    if (!result)
        printField("returned", say("a null pointer: the empty result"));
    else if (!*result)
        printField("returned", say("\"\": the empty text"));
    else
        printField("returned", shownText(result, cp));
    return 0;
}

}  // namespace datahost
