// The tools' text on Windows is UTF-8, as on Linux: the command line is taken
// in wide characters and turned into UTF-8, the tools' own files are opened
// through the wide-character functions with their UTF-8 names turned back,
// and a console shows UTF-8 while a tool runs. So any name the user's system
// can spell reaches the file, whatever the ANSI code page; only the calls of
// the plug-in itself take the host's code page.
#pragma once

#ifdef _WIN32

#include "tools/common/messages.h"

#include <string>
#include <vector>

namespace toolcommon {

// UTF-8 to UTF-16 and back; a byte that is not UTF-8 is an error naming
// what, a text marked with toSay.
std::wstring wideOf(const std::string& utf8, const char* what = toSay("the name"));
std::string utf8Of(const wchar_t* wide);

// The arguments after the program's name, each as UTF-8.
std::vector<std::string> commandLineArguments();

// Standard output and error as raw bytes (no CR before LF), and a console
// among them showing UTF-8, set back to its own code page when the tool ends.
void setUpConsole();
// Whether a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) is a console.
bool isConsole(unsigned long which);

// The system's message for an error code, as UTF-8 without the final period.
std::string systemMessage(unsigned long error);

}  // namespace toolcommon

#endif
