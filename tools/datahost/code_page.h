// Texts between UTF-8, as datahost reads and prints them, and the host's ANSI
// code page, in which the DLL is called (Windows only): converted with the
// code page's own tables, whatever the system's code page is.
#pragma once

#include <string>

namespace datahost {

// The UTF-8 text in the code page. A character the code page has no form for
// is an error: "WHAT: character N, "😀" (U+1F600), has no form in code page
// 936" and the fix; a file's (byteOffsets) names the byte it starts at.
std::string toCodePage(const std::string& utf8, unsigned codePage, const std::string& what, const std::string& fix,
                       bool byteOffsets = false);

// UTF-16 text in the code page, added to out, without a best-fit stand-in;
// false when a character has no form there.
bool appendInCodePage(const std::wstring& wide, unsigned codePage, std::string& out);

// Bytes in the code page as UTF-8: a name such as the text export's, or a
// path the plug-in spells in the system's ANSI code page (CP_ACP).
std::string fromCodePage(const std::string& bytes, unsigned codePage);

// Bytes in the code page, quoted for a UTF-8 terminal, with their count and,
// for any byte above 0x7F, their values; bytes that are no character of the
// code page, and control bytes, as \xNN.
std::string shownText(const std::string& bytes, unsigned codePage);

}  // namespace datahost
