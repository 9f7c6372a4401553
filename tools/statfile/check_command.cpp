// check: what BIGORDER and ORDER make of each file given or found below a
// folder given, and a summary where there are more than one. Below a folder
// only the files with findings are shown (all of them with --all): a tree of
// 5,000 sound files gives one line.
#include "daystat/day_stat_file.h"
#include "daystat/market.h"
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/number_text.h"
#include "tools/common/leftovers.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/tree_lock.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/statfile_commands.h"

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>

namespace statfile {

using toolcommon::formatIsoDate;
using toolcommon::UsageError;

namespace {

struct FileVerdict {
    std::string text;  // its lines, each ending in a newline
    std::size_t problems = 0;
    bool unread = false;  // where it lies or how it is named, the plug-in never opens it
};

// Why the plug-in never opens the file at path, which lies in a statistics
// folder (MARKET/DAYSTAT/NAME.DAT); empty where it does, or where path lies
// in no such folder and so in no tree.
std::string placementNote(const std::string& path) {
    if (path == "-") return std::string();
    const std::string folder = toolcommon::parentOf(path);
    if (!toolcommon::sameName(toolcommon::leafOf(folder), data::kStatFolder)) return std::string();
    const auto code = toolcommon::statFileCode(toolcommon::leafOf(path));
    if (!code) return std::string();
    const toolcommon::FileReach r = toolcommon::reachOfFile(*code, toolcommon::leafOf(toolcommon::parentOf(folder)));
    switch (r.kind) {
        case toolcommon::FileReach::Read: return std::string();
        case toolcommon::FileReach::Misplaced: return "misplaced: the plug-in never reads it here: " + r.why;
        case toolcommon::FileReach::Misnamed: return "misnamed: the plug-in never reads it: " + r.why;
        case toolcommon::FileReach::NoMarket: break;
    }
    return "the plug-in never reads it: " + r.why;
}

// "2024-01-02 (19724)"
std::string dayText(std::int32_t day) { return formatIsoDate(day) + " (" + std::to_string(day) + ")"; }

// One file's findings, as check shows them.
FileVerdict checkOne(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileVerdict v;
    const std::string name = shownName(path);
    if (toolcommon::isTextFile(data::spanOf(bytes))) {
        v.text = name + ": " + toolcommon::countText(bytes.size(), "byte", "bytes") + "\n  " + kNotStatFile + "\n1 problem\n";
        v.problems = 1;
        return v;
    }
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    v.text = layoutLine(name, f) + "\n";
    if (f.tooShort)
        v.text += "  too short to use: BIGORDER and ORDER refuse a file of fewer than " +
                  std::to_string(data::kMinStatFileSize) + " bytes (the header and one record) and return -1\n";
    if (f.recordCount) v.text += "  days " + dayText(f.firstDay) + " to " + dayText(f.lastDay) + "\n";
    if (f.cutBytes) v.text += "  " + cutNote(f) + "\n";
    for (const toolcommon::DayStep& s : f.disorder) {
        const std::string record = std::to_string(s.record), before = std::to_string(s.record - 1);
        if (s.day == s.previousDay)
            v.text += "  record " + record + " repeats the day of record " + before + ", " + dayText(s.day) + "\n";
        else
            v.text += "  record " + record + " falls back to " + dayText(s.day) + " from " + dayText(s.previousDay) +
                      " in record " + before + "\n";
    }
    if (!f.disorder.empty())
        v.text += "  where days repeat or fall, the walk that pairs bars with records can run out of steps: bars "
                  "of later days may get nothing\n";
    const std::string placement = placementNote(path);
    if (!placement.empty()) {
        v.text += "  " + placement + "\n";
        v.unread = true;
    }
    v.problems = f.problems() + (v.unread ? 1 : 0);
    v.text += v.problems == 0 ? "ok: days rise from record to record\n"
                              : toolcommon::countText(v.problems, "problem", "problems") + "\n";
    return v;
}

// What the folders of a tree hold besides statistics files that the user
// should know: leftovers of a run cut short, names Windows takes for one,
// the kept copies left out.
struct FolderFindings {
    std::vector<std::string> lines;
    std::size_t problems = 0;
    std::vector<std::string> skipped;  // folders of kept copies
};

// The .DAT files below dir, in name order, directories depth first.
void statFilesBelow(const std::string& dir, std::vector<std::string>& out, FolderFindings& found) {
    const std::vector<toolsystem::FolderEntry> entries = toolcommon::listDirectory(dir);
    std::map<std::string, std::string> folded;
    for (const toolsystem::FolderEntry& e : entries) {
        const auto [at, fresh] = folded.emplace(toolcommon::asciiUpper(e.name), e.name);
        if (!fresh) {
            found.lines.push_back(toolcommon::joinPath(dir, at->second) + " and " + e.name +
                                  " differ only in case: Windows and the plug-in see one of them alone");
            ++found.problems;
        }
    }
    for (const toolsystem::FolderEntry& e : entries) {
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
        } else if (e.directory && toolcommon::sameName(e.name, kKeptFolder)) {
            // Copies of files replaced, which nothing reads: statfile replaced lists them.
            found.skipped.push_back(path);
        } else if (e.directory) {
            statFilesBelow(path, out, found);
        } else if (toolcommon::statFileCode(e.name)) {
            out.push_back(path);
        }
    }
}

bool isDirectory(const std::string& path) { return toolcommon::pathKind(path) == toolcommon::PathKind::Folder; }

}  // namespace

int runCheck(const Options& o, const std::vector<std::string>& given) {
    if (given.empty()) throw UsageError("check needs a file or a directory");
    // Each file, and whether it was named (and so always shown).
    std::vector<std::pair<std::string, bool>> files;
    FolderFindings folders;
    for (const std::string& g : given) {
        if (g != "-" && isDirectory(g)) {
            std::vector<std::string> found;
            statFilesBelow(g, found, folders);
            if (found.empty() && given.size() == 1 && folders.lines.empty() && folders.skipped.empty())
                throw std::runtime_error(g + " holds no .DAT file");
            if (found.empty()) printNote(g + " holds no .DAT file");
            for (std::string& f : found) files.emplace_back(std::move(f), o.all);
        } else {
            files.emplace_back(g, true);
        }
    }
    for (const std::string& s : folders.skipped)
        printNote(s + " not checked: it keeps copies of files replaced, which the plug-in never reads "
                      "(statfile replaced list --root names them)");
    // One file: its findings alone, an error as the one line. More: those
    // with findings in turn, errors among them, and a summary.
    if (files.size() == 1 && given.size() == 1 && !isDirectory(given[0])) {
        const FileVerdict v = checkOne(files[0].first, toolcommon::readInput(files[0].first));
        std::fputs(v.text.c_str(), stdout);
        return v.problems ? 1 : 0;
    }
    std::size_t sound = 0, unsound = 0, unread = 0, failed = 0, problems = 0;
    for (const auto& [path, shown] : files) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = toolcommon::readInput(path);
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "statfile: %s\n", e.what());
            ++failed;
            continue;
        }
        const FileVerdict v = checkOne(path, bytes);
        problems += v.problems;
        ++(v.problems ? unsound : sound);
        unread += v.unread ? 1 : 0;
        if (shown || v.problems) std::fputs(v.text.c_str(), stdout);
    }
    for (const std::string& l : folders.lines) std::printf("%s\n", l.c_str());
    std::printf("%s checked: %zu sound, %zu with problems (%s", toolcommon::countText(files.size(), "file", "files").c_str(),
                sound, unsound, toolcommon::countText(problems, "problem", "problems").c_str());
    if (unread) std::printf("; %s the plug-in never reads", toolcommon::countText(unread, "file", "files").c_str());
    std::printf(")");
    if (failed) std::printf(", %zu not readable", failed);
    if (folders.problems)
        std::printf("; %s in the folders", toolcommon::countText(folders.problems, "problem", "problems").c_str());
    std::printf("\n");
    return failed ? 2 : unsound || folders.problems ? 1 : 0;
}

}  // namespace statfile
