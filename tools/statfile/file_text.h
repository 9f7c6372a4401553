// How statfile's commands tell what a statistics file holds, in words.
#pragma once

#include "tools/common/stat_check.h"
#include "tools/statfile/stat_install.h"

#include <cstdint>
#include <string>
#include <vector>

namespace statfile {

// "standard input" for "-", else the path.
std::string shownName(const std::string& path);
// "FILE: 314 bytes: a 6-byte header and 11 whole records, then 6 bytes of record 11"
std::string layoutLine(const std::string& path, const toolcommon::StatFindings& f);
// "record 11 is cut short: 6 of its 28 bytes; the plug-in reads the missing ones as 0"
std::string cutNote(const toolcommon::StatFindings& f);
// What a file is that toolcommon::isTextFile takes for text: "not a
// statistics file: it is text, as a CSV is; statfile make turns a CSV of
// records into one", and the same after "PATH is ".
std::string notStatFile();
std::string notStatFileText(const std::string& path);
// What an install did, as install prints it: "data/sh/DAYSTAT/600000.DAT:
// replaced ... with ...", then where the file it replaced is kept, and a
// note; a line each. bytes are the file installed.
std::string installedText(const InstallResult& r, const std::vector<std::uint8_t>& bytes);
// The first three names, joined as the run's language joins them, then
// ", ..." where there are more: a note's list of what a folder held besides
// the files it names.
std::string listed(const std::vector<std::string>& names);
// "230 bytes (8 records, 2024-01-02 to 2024-01-12)"
std::string contentText(const std::vector<std::uint8_t>& bytes);

}  // namespace statfile
