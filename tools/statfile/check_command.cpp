// check: what BIGORDER and ORDER make of each file given or found below a
// folder given, and a summary where there are more than one. Below a folder
// only the files with findings are shown (all of them with --all): a tree of
// 5,000 sound files gives one line.
#include "daystat/day_stat_file.h"
#include "daystat/market.h"
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/leftovers.h"
#include "tools/common/messages.h"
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
using toolcommon::say;
using toolcommon::sayCount;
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
        case toolcommon::FileReach::Misplaced: return say("misplaced: the plug-in never reads it here: %1", r.why);
        case toolcommon::FileReach::Misnamed: return say("misnamed: the plug-in never reads it: %1", r.why);
        case toolcommon::FileReach::NoMarket: break;
    }
    return say("the plug-in never reads it: %1", r.why);
}

// "2024-01-02 (19724)"
std::string dayText(std::int32_t day) { return formatIsoDate(day) + " (" + std::to_string(day) + ")"; }

// One file's findings, as check shows them.
FileVerdict checkOne(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FileVerdict v;
    const std::string name = shownName(path);
    if (toolcommon::isTextFile(data::spanOf(bytes))) {
        v.text = sayCount(bytes.size(), "%2: %1 byte", "%2: %1 bytes", name) + "\n  " + notStatFile() + "\n" +
                 sayCount(1, "%1 problem", "%1 problems") + "\n";
        v.problems = 1;
        return v;
    }
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    v.text = layoutLine(name, f) + "\n";
    if (f.tooShort)
        v.text += "  " +
                  say("too short to use: BIGORDER and ORDER refuse a file of fewer than %1 bytes (the header and one "
                      "record) and return -1",
                      data::kMinStatFileSize) +
                  "\n";
    if (f.recordCount) v.text += "  " + say("days %1 to %2", dayText(f.firstDay), dayText(f.lastDay)) + "\n";
    if (f.cutBytes) v.text += "  " + cutNote(f) + "\n";
    for (const toolcommon::DayStep& s : f.disorder) {
        if (s.day == s.previousDay)
            v.text += "  " + say("record %1 repeats the day of record %2, %3", s.record, s.record - 1, dayText(s.day)) + "\n";
        else
            v.text += "  " +
                      say("record %1 falls back to %2 from %3 in record %4", s.record, dayText(s.day),
                          dayText(s.previousDay), s.record - 1) +
                      "\n";
    }
    if (!f.disorder.empty())
        v.text += "  " +
                  say("where days repeat or fall, the walk that pairs bars with records can run out of steps: bars "
                      "of later days may get nothing") +
                  "\n";
    const std::string placement = placementNote(path);
    if (!placement.empty()) {
        v.text += "  " + placement + "\n";
        v.unread = true;
    }
    v.problems = f.problems() + (v.unread ? 1 : 0);
    v.text += (v.problems == 0 ? say("ok: days rise from record to record") : sayCount(v.problems, "%1 problem", "%1 problems")) +
              "\n";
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
            found.lines.push_back(say("%1 and %2 differ only in case: Windows and the plug-in see one of them alone",
                                      toolcommon::joinPath(dir, at->second), e.name));
            ++found.problems;
        }
    }
    for (const toolsystem::FolderEntry& e : entries) {
        const std::string path = toolcommon::joinPath(dir, e.name);
        const toolcommon::LeftoverName l = toolcommon::leftoverOf(e.name);
        if (!e.directory && l.kind == toolcommon::Leftover::Temp) {
            found.lines.push_back(
                say("%1: new bytes for %2 that a run cut short left; the next install or make there deletes them", path, l.base));
            ++found.problems;
        } else if (!e.directory && l.kind == toolcommon::Leftover::Aside) {
            found.lines.push_back(say("%1: an old %2 that a run cut short moved aside; the next install or make there puts it "
                                      "back where no file took its place, else deletes it",
                                      path, l.base));
            ++found.problems;
        } else if (!e.directory && l.kind == toolcommon::Leftover::Lock) {
            found.lines.push_back(say("%1: the lock of %2", path, toolcommon::lockHolderText(path)));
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
    if (given.empty()) throw UsageError(say("check needs a file or a directory"));
    // Each file, and whether it was named (and so always shown).
    std::vector<std::pair<std::string, bool>> files;
    FolderFindings folders;
    for (const std::string& g : given) {
        if (g != "-" && isDirectory(g)) {
            std::vector<std::string> found;
            statFilesBelow(g, found, folders);
            if (found.empty() && given.size() == 1 && folders.lines.empty() && folders.skipped.empty())
                throw std::runtime_error(say("%1 holds no .DAT file", g));
            if (found.empty()) printNote(say("%1 holds no .DAT file", g));
            for (std::string& f : found) files.emplace_back(std::move(f), o.all);
        } else {
            files.emplace_back(g, true);
        }
    }
    for (const std::string& s : folders.skipped)
        printNote(say("%1 not checked: it keeps copies of files replaced, which the plug-in never reads (statfile replaced "
                      "list --root names them)",
                      s));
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
    std::string summary =
        say("%1 (%2%3)",
            sayCount(files.size(), "%1 file checked: %2 sound, %3 with problems", "%1 files checked: %2 sound, %3 with problems",
                     sound, unsound),
            sayCount(problems, "%1 problem", "%1 problems"),
            unread ? sayCount(unread, "; %1 file the plug-in never reads", "; %1 files the plug-in never reads") : "");
    if (failed) summary += say(", %1 not readable", failed);
    if (folders.problems) summary += sayCount(folders.problems, "; %1 problem in the folders", "; %1 problems in the folders");
    std::printf("%s\n", summary.c_str());
    return failed ? 2 : unsound || folders.problems ? 1 : 0;
}

}  // namespace statfile
