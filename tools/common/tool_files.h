// Whole-file reads and writes for the tools. Errors are std::runtime_error
// whose text names the file and the reason, ready to be shown as one line.
// Paths are UTF-8; on Windows they reach the system as wide characters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace toolcommon {

std::vector<std::uint8_t> readFileBytes(const std::string& path);

// Writes to a temporary file beside path, then renames it over path: path
// holds either its old content or all of the new one, never a part.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeFileAtomically(const std::string& path, const std::string& text);

// The same, where the user names the file: "-" is standard input or output.
// Standard output closed by its reader (a pipe into head) throws OutputClosed,
// which the tool's entry turns into a quiet end.
std::vector<std::uint8_t> readInput(const std::string& path);
void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeOutput(const std::string& path, const std::string& text);

// Thrown for output that nobody reads any more; not a std::exception, so that
// no handler of errors takes it for one.
struct OutputClosed {};
// Whether standard output failed because its reader closed it.
bool outputClosed();
// The exit status of a tool whose standard output was closed by its reader:
// that of SIGPIPE, as the other tools in the pipe end, and 0 on Windows.
int closedOutputStatus();
// Flushes standard output; what it could not take, now or in an earlier
// write, throws OutputClosed for a reader that has gone, else the error.
void flushStandardOutput();

enum class PathKind { Missing, File, Folder };
PathKind pathKind(const std::string& path);

// Whether the two paths name one file, however they are spelt (links, case,
// "." and ".."); "-" is standard input. False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// The system's separator of folders in a path, which the tools print.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif
// dir and name joined with kPathSeparator.
std::string joinPath(const std::string& dir, const std::string& name);

// Keeps bytes that a tool is about to replace, at pathFor(TAG): TAG the local
// time to the second, 20241225-093000, then 20241225-093000-2 and so on, the
// first whose path names nothing yet (pathFor makes the folders it needs).
// Gives that path.
std::string keepCopy(const std::function<std::string(const std::string& tag)>& pathFor,
                     const std::vector<std::uint8_t>& bytes);

// Makes the folder; false when it cannot (one that exists included).
bool makeFolder(const std::string& path);
// Deletes the file, quietly whether or not it was there.
void removeFile(const std::string& path);

struct DirEntry {
    std::string name;
    bool directory;
};

// The entries of a directory but "." and "..", sorted by name.
std::vector<DirEntry> listDirectory(const std::string& path);

// The subdirectory of dir named name in any ASCII case, as Windows matches
// names, spelt as dir spells it; nothing when there is none.
std::optional<std::string> subdirectoryNamed(const std::string& dir, const std::string& name);

// This process's id, for names of temporary files of its own.
unsigned long processId();

}  // namespace toolcommon
