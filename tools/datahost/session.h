// What every command of datahost starts from (Windows only): the DLL loaded
// and named, the run directory below which the plug-in looks for data, and
// the lines the commands print.
#pragma once

#include "hostkit/dll_client.h"
#include "tools/datahost/options.h"

#include <memory>
#include <string>
#include <vector>

namespace datahost {

struct Session {
    std::unique_ptr<hostkit::DataDll> dll;
    std::string dllLine;        // "DATA.dll 1.0.0  Z:\...\DATA.dll"
    std::string runFolder;      // the run directory as UTF-8, for the tools' own files
};

// Sets the run directory from this program's path and loads the DLL that
// the options name (or the one beside the program), checked to be a 32-bit DLL.
Session openSession(const Options& o);

// A path of the data tree as the user knows it: run by the wrapper's --root,
// the run directory's data is a link to the user's tree, which DATAHOST_TREE
// names, so belowTree there (the tree itself when empty, else joined by '/');
// else runPath, the path in the run directory.
std::string shownDataPath(const std::string& belowTree, const std::string& runPath);

// "datahost: TEXT" on standard error.
void note(const std::string& text);
// "datahost: warning: TEXT" on standard error.
void warn(const std::string& text);
// A file operand as the messages name it: "standard input" for "-".
std::string shownPath(const std::string& path);
// The note of the columns a bars file gave that the bars do not take.
void noteIgnoredColumns(const std::string& path, const std::vector<std::string>& ignored);
// "NAME        VALUE" on standard output, the name in a column of its own.
void printField(const char* name, const std::string& value);

int runIndicator(const Options& o, const Session& s);
int runText(const Options& o, const Session& s);
int runScreen(const Options& o, const Session& s);

// Clears the screen's progress line, if one is shown; for the crash report.
void clearProgress();

// An environment variable as UTF-8; empty when it is not set.
std::string environmentText(const char* name);

}  // namespace datahost
