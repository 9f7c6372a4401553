// Whole-file reads and writes for the tools. Errors are std::runtime_error
// whose text names the file and the reason, ready to be shown as one line.
#pragma once

#include <cstdint>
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
std::vector<std::uint8_t> readInput(const std::string& path);
void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeOutput(const std::string& path, const std::string& text);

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
