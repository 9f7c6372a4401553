// check: what BIGORDER and ORDER make of each file given or found below a
// folder given, and a summary where there are more than one.
#include "daystat/day_stat_file.h"
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/number_text.h"
#include "tools/common/leftovers.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/tree_lock.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/statfile_commands.h"

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>

namespace statfile {

using toolcommon::formatIsoDate;
using toolcommon::UsageError;

namespace {

// One file's findings on standard output; the number of problems.
std::size_t checkOne(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    std::printf("%s\n", layoutLine(path, f).c_str());
    if (f.tooShort)
        std::printf("  too short to use: BIGORDER and ORDER refuse a file of fewer than %zu bytes (the header and "
                    "one record) and return -1\n",
                    data::kMinStatFileSize);
    if (f.recordCount)
        std::printf("  days %s (%d) to %s (%d)\n", formatIsoDate(f.firstDay).c_str(), f.firstDay, formatIsoDate(f.lastDay).c_str(),
                    f.lastDay);
    if (f.cutBytes) std::printf("  %s\n", cutNote(f).c_str());
    for (const toolcommon::DayStep& s : f.disorder) {
        const auto record = static_cast<unsigned long long>(s.record);
        if (s.day == s.previousDay)
            std::printf("  record %llu repeats the day of record %llu, %s (%d)\n", record, record - 1,
                        formatIsoDate(s.day).c_str(), s.day);
        else
            std::printf("  record %llu falls back to %s (%d) from %s (%d) in record %llu\n", record,
                        formatIsoDate(s.day).c_str(), s.day, formatIsoDate(s.previousDay).c_str(), s.previousDay, record - 1);
    }
    if (!f.disorder.empty())
        std::printf("  where days repeat or fall, the walk that pairs bars with records can run out of steps: bars "
                    "of later days may get nothing\n");
    if (f.problems() == 0)
        std::printf("ok: days rise from record to record\n");
    else
        std::printf("%s\n", toolcommon::countText(f.problems(), "problem", "problems").c_str());
    return f.problems();
}

// What a folder of a tree holds besides statistics files that the user
// should know: leftovers of a run cut short, names Windows takes for one.
struct FolderFindings {
    std::vector<std::string> lines;
    std::size_t problems = 0;
};

// The .DAT files below dir, in name order, directories depth first.
void statFilesBelow(const std::string& dir, std::vector<std::string>& out, FolderFindings& found) {
    const std::vector<toolcommon::DirEntry> entries = toolcommon::listDirectory(dir);
    std::map<std::string, std::string> folded;
    for (const toolcommon::DirEntry& e : entries) {
        const auto [at, fresh] = folded.emplace(toolcommon::asciiUpper(e.name), e.name);
        if (!fresh) {
            found.lines.push_back(toolcommon::joinPath(dir, at->second) + " and " + e.name +
                                  " differ only in case: Windows and the plug-in see one of them alone");
            ++found.problems;
        }
    }
    for (const toolcommon::DirEntry& e : entries) {
        const std::string path = toolcommon::joinPath(dir, e.name);
        const toolcommon::LeftoverName l = toolcommon::leftoverOf(e.name);
        if (!e.directory && l.kind == toolcommon::Leftover::Temp) {
            found.lines.push_back(path + ": new bytes for " + l.base +
                                  " that a run cut short left; the next install or make there deletes them");
            ++found.problems;
        } else if (!e.directory && l.kind == toolcommon::Leftover::Aside) {
            found.lines.push_back(path + ": an old " + l.base +
                                  " that a run cut short moved aside; the next install or make there puts it back "
                                  "where no file took its place, else deletes it");
            ++found.problems;
        } else if (!e.directory && l.kind == toolcommon::Leftover::Lock) {
            found.lines.push_back(path + ": the lock of " + toolcommon::lockHolderText(path));
        } else if (e.directory) {
            statFilesBelow(path, out, found);
        } else if (toolcommon::statFileCode(e.name)) {
            out.push_back(path);
        }
    }
}

bool isDirectory(const std::string& path) { return toolcommon::pathKind(path) == toolcommon::PathKind::Folder; }

}  // namespace

int runCheck(const Options&, const std::vector<std::string>& given) {
    if (given.empty()) throw UsageError("check needs a file or a directory");
    std::vector<std::string> files;
    FolderFindings folders;
    for (const std::string& g : given) {
        if (g != "-" && isDirectory(g)) {
            const std::size_t before = files.size();
            statFilesBelow(g, files, folders);
            if (files.size() == before && given.size() == 1) throw std::runtime_error(g + " holds no .DAT file");
            if (files.size() == before) std::fprintf(stderr, "statfile: note: %s holds no .DAT file\n", g.c_str());
        } else {
            files.push_back(g);
        }
    }
    // One file: its findings alone, an error as the one line. More: every
    // file in turn, errors among them, and a summary.
    if (files.size() == 1 && given.size() == 1 && !isDirectory(given[0]))
        return checkOne(shownName(files[0]), toolcommon::readInput(files[0])) ? 1 : 0;
    std::size_t sound = 0, unsound = 0, failed = 0, problems = 0;
    for (const std::string& path : files) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = toolcommon::readInput(path);
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "statfile: %s\n", e.what());
            ++failed;
            continue;
        }
        const std::size_t n = checkOne(shownName(path), bytes);
        problems += n;
        ++(n ? unsound : sound);
    }
    for (const std::string& line : folders.lines) std::printf("%s\n", line.c_str());
    std::printf("%s checked: %zu sound, %zu with problems (%s)", toolcommon::countText(files.size(), "file", "files").c_str(), sound,
                unsound, toolcommon::countText(problems, "problem", "problems").c_str());
    if (failed) std::printf(", %zu not readable", failed);
    if (folders.problems)
        std::printf("; %s in the folders", toolcommon::countText(folders.problems, "problem", "problems").c_str());
    std::printf("\n");
    return failed ? 2 : unsound || folders.problems ? 1 : 0;
}

}  // namespace statfile
