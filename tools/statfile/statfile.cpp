// statfile: lists, checks, makes and installs daily statistics files.
//   statfile dump [--csv] FILE        every record, each field by name
//   statfile check FILE|DIR...        size, records, and what makes the plug-in skip data
//   statfile make [--header HEX] [--cut N] [--force] CSV OUT
//   statfile install [--index] [--force] FILE... --root DIR
// Exit status: 0 done (check: no problem found), 1 check found problems,
// 2 bad usage or input, with one line on standard error.
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/cli_args.h"
#include "tools/common/csv_table.h"
#include "tools/common/number_text.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/stat_check.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/stat_records.h"
#include "tools/common/tool_files.h"
#include "tools/common/tool_main.h"
#include "tools/common/leftovers.h"
#include "tools/common/tree_lock.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: statfile dump [--csv] FILE\n"
    "       statfile check FILE|DIR...\n"
    "       statfile make [--header HEX] [--cut N] [--force] [--wait S] CSV OUT\n"
    "       statfile install [--index] [--force] [--wait S] FILE... --root DIR\n"
    "       statfile --version\n"
    "FILE, CSV and OUT may be - for standard input or output. statfile COMMAND --help tells more.\n";

const char kDumpUsage[] =
    "usage: statfile dump [--csv] FILE\n"
    "Every record of a statistics file: its number, date, day and each field by name.\n"
    "--csv prints a header line and one row a record, which statfile make turns back\n"
    "into the same bytes (extra columns unread, length and header appear where the\n"
    "file needs them); what the table says about the file then goes to standard error.\n";

const char kCheckUsage[] =
    "usage: statfile check FILE|DIR...\n"
    "What BIGORDER and ORDER make of each file: its size, whole records, a record cut\n"
    "short, days that repeat or fall. A directory is checked with every .DAT file below\n"
    "it, and so are the leftovers of a run cut short (NAME.*.tmp, NAME.*.aside) and\n"
    "names in one folder that differ only in case, which Windows takes for one file; a\n"
    "statfile.lock is named with its holder.\n"
    "Exit status 0 when every file is sound, 1 when any has a problem, 2 on an error.\n";

const char kMakeUsage[] =
    "usage: statfile make [--header HEX] [--cut N] [--force] [--wait S] CSV OUT\n"
    "A statistics file from a CSV whose header names date (YYYY-MM-DD) or day, and any of\n"
    "orderValue1, orderValue2, bigOrder11 to bigOrder23 (fields not named are 0); also the\n"
    "columns unread, length and header that statfile dump --csv writes. --header gives the\n"
    "6 header bytes as 12 hex digits, --cut N drops the last N bytes. OUT is written whole\n"
    "or not at all; never over the CSV itself, nor from a CSV that gives no record or more\n"
    "than 65536 (one for each day a 16-bit day can name). Days that repeat or fall are\n"
    "written as given, with a warning naming the first such line.\n"
    "An OUT that exists with other bytes is replaced only with --force, which first keeps\n"
    "it beside itself as OUT.replaced-TIME and names that copy. OUT is written under the\n"
    "lock of its folder, or of the host's folder where OUT lies in a data tree, as\n"
    "statfile install takes it (--wait as there).\n";

const char kInstallUsage[] =
    "usage: statfile install [--index] [--force] [--wait S] FILE... --root DIR\n"
    "Puts statistics files into the data tree of the host in DIR while it runs: each FILE,\n"
    "named CODE.DAT, goes where the plug-in looks for that code (DIR/data/sh/DAYSTAT/ and\n"
    "so on; --index for index codes such as 000001 and 399001). Each is written beside its\n"
    "target, flushed to the disk and renamed over it, so that a call reads the old bytes\n"
    "or the new, never a mix, and a power cut keeps one of them whole; a failure leaves\n"
    "the old file in place. A file in place whose name differs only in case is the file\n"
    "in place. Only regular files are read and replaced.\n"
    "One run at a time writes into a tree: a run holds DIR/statfile.lock, made\n"
    "exclusively and naming its host, process and start time, from reading the file in\n"
    "place to the rename. Another run waits for it, saying so, up to --wait S seconds\n"
    "(60), then gives up naming the holder. The lock of a run of this machine that died\n"
    "is taken over; one of another machine is left to the user to remove. The first run\n"
    "to take the lock puts right what a run cut short left: new bytes not yet in place\n"
    "are deleted, an old file moved aside goes back.\n"
    "SIGINT, SIGHUP, SIGTERM or a closed standard output stop the batch once the file in\n"
    "hand is in place: statfile then says on standard error how many files it installed\n"
    "and which it did not, and ends as the signal ends it.\n"
    "A file is refused, and the file in place left as it was, when it would lose what that\n"
    "file holds (fewer records, days it lacks, an older last day) or when statfile check\n"
    "finds faults in it (days that repeat or fall, a record cut short, too short for one\n"
    "record). --force installs it all the same. The file it replaces, and one whose days\n"
    "the new file gives other values, is first kept outside the folders the plug-in reads,\n"
    "in DIR/statfile-replaced/TIME/ under its path below data (sh/DAYSTAT/600000.DAT):\n"
    "statfile install --force puts it back. A name that is not CODE.DAT for a code of a\n"
    "market is always refused.\n"
    "Exit status 0 when every file is in place, 2 when any is not.\n";

using toolcommon::ArgCursor;
using toolcommon::UsageError;

using toolcommon::formatIsoDate;

std::string shownName(const std::string& path) { return path == "-" ? "standard input" : path; }

// "FILE: 314 bytes: a 6-byte header and 11 whole records, then 6 bytes of record 11"
std::string layoutLine(const std::string& path, const toolcommon::StatFindings& f) {
    std::string line = path + ": " + toolcommon::countText(f.size, "byte", "bytes");
    if (f.size < data::kStatHeaderSize) return line + ", shorter than the 6-byte header";
    line += ": a 6-byte header and " + toolcommon::countText(f.wholeRecords, "whole record", "whole records");
    if (f.cutBytes) line += ", then " + std::to_string(f.cutBytes) + " bytes of record " + std::to_string(f.wholeRecords);
    return line;
}

std::string cutNote(const toolcommon::StatFindings& f) {
    return "record " + std::to_string(f.wholeRecords) + " is cut short: " + std::to_string(f.cutBytes) +
           " of its 28 bytes; the plug-in reads the missing ones as 0";
}

std::uint32_t fieldOf(data::ByteSpan record, data::StatField f) {
    return static_cast<std::uint32_t>(data::readField(record, f));
}

int dump(ArgCursor& args) {
    bool csv = false;
    std::vector<std::string> files;
    for (ArgCursor::Kind k; (k = args.next()) != ArgCursor::End;) {
        if (k == ArgCursor::Operand) {
            files.push_back(args.operand());
        } else if (args.isHelp()) {
            std::fputs(kDumpUsage, stdout);
            return 0;
        } else if (args.isVersion()) {
            return toolcommon::printVersion("statfile");
        } else if (args.name() == "--csv") {
            args.flag();
            csv = true;
        } else {
            throw args.unknown("dump");
        }
    }
    if (files.size() != 1) throw UsageError("dump needs one file, optionally after --csv");
    const std::vector<std::uint8_t> bytes = toolcommon::readInput(files[0], toolcommon::kStatFileLimit);
    const data::ByteSpan file = data::spanOf(bytes);
    const toolcommon::StatFindings f = toolcommon::checkStatFile(file);
    const std::string name = shownName(files[0]);
    const std::string header = statfile::hexOf(bytes.data(), std::min<std::size_t>(bytes.size(), data::kStatHeaderSize));
    if (csv) {
        std::fprintf(stderr, "statfile: %s (header %s)\n", layoutLine(name, f).c_str(), header.c_str());
        if (f.cutBytes) std::fprintf(stderr, "statfile: %s\n", cutNote(f).c_str());
        std::string text;
        try {
            text = statfile::statFileCsv(bytes);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("out of memory for the CSV of " + name);
        }
        toolcommon::writeOutput("-", text);
        return 0;
    }
    std::printf("%s (header %s)\nrecord  date        day  ", layoutLine(name, f).c_str(), header.c_str());
    for (const auto& nf : statfile::kValueFields) std::printf("  %s", nf.name);
    std::printf("\n");
    for (std::uint64_t n = 0; n < f.recordCount; ++n) {
        const data::ByteSpan record = data::recordBytes(file, n);
        const std::int32_t day = data::readField(record, data::field::day);
        std::printf("%6llu  %s  %5d", static_cast<unsigned long long>(n), formatIsoDate(day).c_str(), day);
        for (const auto& nf : statfile::kValueFields)
            std::printf("  %*u", static_cast<int>(std::strlen(nf.name)), fieldOf(record, nf.field));
        if (record.size < data::kStatRecordSize)
            std::printf("  (cut short: %u of 28 bytes, the missing ones read as 0)", static_cast<unsigned>(record.size));
        std::printf("\n");
    }
    return 0;
}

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

int check(ArgCursor& args) {
    std::vector<std::string> given;
    for (ArgCursor::Kind k; (k = args.next()) != ArgCursor::End;) {
        if (k == ArgCursor::Operand) {
            given.push_back(args.operand());
        } else if (args.isHelp()) {
            std::fputs(kCheckUsage, stdout);
            return 0;
        } else if (args.isVersion()) {
            return toolcommon::printVersion("statfile");
        } else {
            throw args.unknown("check");
        }
    }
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

std::array<std::uint8_t, 6> parseHeader(const std::string& hex) {
    std::array<std::uint8_t, 6> header{};
    if (hex.size() != 12 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError("--header takes the 6 header bytes as 12 hex digits, not " + toolcommon::quotedText(hex));
    for (std::size_t i = 0; i < 6; ++i)
        header[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return header;
}

// "--wait SECONDS": how long a run waits for the tree's lock.
unsigned parseWait(ArgCursor& args) {
    const std::string value = args.value();
    const auto n = toolcommon::parseUnsigned(value, 86400);
    if (!n) throw UsageError("--wait takes a number of seconds up to 86400, not \"" + value + "\"");
    return static_cast<unsigned>(*n);
}

void printNote(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "statfile: note: %s\n", line.c_str());
}

std::string contentText(const std::vector<std::uint8_t>& bytes);

int make(ArgCursor& args) {
    std::optional<std::array<std::uint8_t, 6>> header;
    std::uint32_t cut = 0;
    bool force = false;
    unsigned wait = statfile::kDefaultLockWait;
    std::vector<std::string> files;
    for (ArgCursor::Kind k; (k = args.next()) != ArgCursor::End;) {
        if (k == ArgCursor::Operand) {
            files.push_back(args.operand());
        } else if (args.isHelp()) {
            std::fputs(kMakeUsage, stdout);
            return 0;
        } else if (args.isVersion()) {
            return toolcommon::printVersion("statfile");
        } else if (args.name() == "--header") {
            header = parseHeader(args.value());
        } else if (args.name() == "--cut") {
            const std::string value = args.value();
            const auto n = toolcommon::parseUnsigned(value, UINT32_MAX);
            if (!n && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
                throw UsageError("--cut " + value + " is out of range: no file has that many bytes");
            if (!n) throw UsageError("--cut takes a number of bytes, not " + toolcommon::quotedText(value));
            cut = *n;
        } else if (args.name() == "--force") {
            args.flag();
            force = true;
        } else if (args.name() == "--wait") {
            wait = parseWait(args);
        } else {
            throw args.unknown("make");
        }
    }
    if (files.size() != 2) throw UsageError("make needs a CSV file and an output file");
    const std::string& csv = files[0];
    const std::string& out = files[1];
    if (out != "-" && toolcommon::sameFile(csv, out))
        throw std::runtime_error(out + " is the CSV that make reads, " + shownName(csv) + ": nothing written");
    // Row by row: the CSV may be far larger than the file it makes.
    toolcommon::CsvReader reader = toolcommon::openCsv(csv);
    statfile::MadeStatFile made = statfile::statFileFromCsv(reader, header);
    std::vector<std::uint8_t>& bytes = made.bytes;
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    if (f.recordCount == 0)
        throw std::runtime_error(shownName(csv) + " gives no record, and a file without one is of no use to the plug-in: " +
                                 "nothing written");
    if (cut > bytes.size())
        throw UsageError("--cut " + std::to_string(cut) + " is more than the " + std::to_string(bytes.size()) +
                         " bytes that " + shownName(csv) + " makes");
    // The format allows such files and tests want them: written, with a word.
    if (!f.disorder.empty()) {
        const toolcommon::DayStep& s = f.disorder.front();
        const std::string what = s.day == s.previousDay ? "repeats the day of the line before it, " + formatIsoDate(s.day)
                                                        : "falls back to " + formatIsoDate(s.day) + " from " + formatIsoDate(s.previousDay);
        const std::string more = f.disorder.size() > 1 ? " (" + toolcommon::countText(f.disorder.size(), "line", "lines") + " in all)" : "";
        std::fprintf(stderr,
                     "statfile: warning: %s:%d: %s%s; BIGORDER and ORDER may give nothing for the bars after it; "
                     "written all the same\n",
                     shownName(csv).c_str(), made.lines[s.record], what.c_str(), more.c_str());
    }
    bytes.resize(bytes.size() - cut);
    if (out == "-") {
        toolcommon::writeOutput(out, bytes);
        return 0;
    }
    // An output that exists is replaced only by --force, and kept first: beside
    // itself, under a name no reader of statistics files takes for one; all
    // of it under the lock of the tree or folder it lies in.
    std::optional<toolcommon::TreeLock> lock;
    const std::string lockFolder = toolcommon::lockFolderFor(out);
    if (toolcommon::pathKind(lockFolder) == toolcommon::PathKind::Folder) {
        lock.emplace(lockFolder, wait, printNote);
        for (const std::string& line : toolcommon::recoverFolder(toolcommon::parentOf(out), toolcommon::leafOf(out)))
            printNote(line);
    }
    const toolsystem::FileInfo inPlace = toolcommon::pathInfo(out, false);
    if (inPlace.kind != toolsystem::FileKind::Missing && inPlace.kind != toolsystem::FileKind::Regular &&
        inPlace.kind != toolsystem::FileKind::Folder)
        throw std::runtime_error(out + " is " + toolcommon::kindText(inPlace.kind) +
                                 ", which make does not replace: nothing written");
    std::optional<std::vector<std::uint8_t>> old;
    if (inPlace.kind == toolsystem::FileKind::Regular) old = toolcommon::readFileBytes(out, toolcommon::kStatFileLimit);
    if (old == bytes) return 0;
    std::string kept;
    toolcommon::ReplaceRules rules;
    if (old) {
        if (!force)
            throw std::runtime_error(out + " exists, " + contentText(*old) +
                                     ": make replaces it only with --force, which keeps a copy; nothing written");
        kept = toolcommon::keepCopy([&](const std::string& tag) { return out + ".replaced-" + tag; }, *old);
        rules.inPlace = &inPlace;
    }
    toolcommon::replaceDurably(out, bytes, rules);
    if (old)
        std::fprintf(stderr, "statfile: replaced %s; the file it was, %s, is kept as %s\n", out.c_str(),
                     contentText(*old).c_str(), kept.c_str());
    return 0;
}

// "230 bytes (8 records, 2024-01-02 to 2024-01-12)"
std::string contentText(const std::vector<std::uint8_t>& bytes) {
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    std::string text = toolcommon::countText(f.size, "byte", "bytes");
    if (f.recordCount)
        text += " (" + toolcommon::countText(f.recordCount, "record", "records") + ", " + formatIsoDate(f.firstDay) + " to " + formatIsoDate(f.lastDay) + ")";
    return text;
}

int install(ArgCursor& args) {
    std::vector<std::string> files;
    std::string root;
    bool index = false, force = false;
    unsigned wait = statfile::kDefaultLockWait;
    for (ArgCursor::Kind k; (k = args.next()) != ArgCursor::End;) {
        if (k == ArgCursor::Operand) {
            files.push_back(args.operand());
        } else if (args.isHelp()) {
            std::fputs(kInstallUsage, stdout);
            return 0;
        } else if (args.isVersion()) {
            return toolcommon::printVersion("statfile");
        } else if (args.name() == "--root") {
            root = args.value();
        } else if (args.name() == "--index") {
            args.flag();
            index = true;
        } else if (args.name() == "--force") {
            args.flag();
            force = true;
        } else if (args.name() == "--wait") {
            wait = parseWait(args);
        } else {
            throw args.unknown("install");
        }
    }
    if (files.empty()) throw UsageError("install needs the files to put in place");
    if (root.empty()) throw UsageError("install needs --root DIR, the folder of the host whose data tree takes the files");
    if (toolcommon::pathKind(root) != toolcommon::PathKind::Folder) throw UsageError("--root " + root + ": no such folder");
    // A stop signal or a closed output lets the file in hand finish; the
    // batch then stops and says what went in and what did not.
    const toolsystem::StopWatch watch;
    int status = 0;
    std::size_t installed = 0, next = 0;
    std::vector<std::string> failed;
    bool outputGone = false;
    {
        statfile::TreeInstall tree(root, wait, printNote);
        for (; next < files.size() && !toolsystem::StopWatch::caught() && !outputGone; ++next) {
            const std::string& path = files[next];
            const std::string name = toolcommon::leafOf(path);
            try {
                const auto code = toolcommon::statFileCode(name);
                if (!code)
                    throw std::runtime_error("not installed: name it CODE.DAT, as the plug-in names the file of a code (600000.DAT)");
                const std::vector<std::uint8_t> bytes = toolcommon::readInput(path, toolcommon::kStatFileLimit);
                const statfile::InstallResult r = tree.install(*code, index, bytes, force);
                ++installed;
                std::string line = r.target + ": ";
                if (r.unchanged)
                    line += "holds these bytes already; left as it was";
                else if (r.replaced)
                    line += "replaced " + contentText(r.old) + " with " + contentText(bytes);
                else
                    line += "new, " + contentText(bytes);
                const std::string rewrite = statfile::rewriteText(r.judgement);
                if (!rewrite.empty()) line += "; " + rewrite;
                if (r.judgement.refused()) line += "; " + statfile::overriddenText(r.judgement);
                std::printf("%s\n", line.c_str());
                if (!r.kept.empty()) std::printf("  the file it replaced is kept as %s\n", r.kept.c_str());
                if (!r.note.empty()) std::printf("  %s\n", r.note.c_str());
                outputGone = std::fflush(stdout) != 0 && toolcommon::outputClosed();
            } catch (const std::exception& e) {
                std::fflush(stdout);
                std::fprintf(stderr, "statfile: %s: %s\n", path.c_str(), e.what());
                failed.push_back(path);
                status = 2;
            }
        }
    }
    if (next == files.size()) return status;
    const int signal = toolsystem::StopWatch::caught();
    failed.insert(failed.end(), files.begin() + static_cast<std::ptrdiff_t>(next), files.end());
    std::string left;
    for (const std::string& f : failed) left += (left.empty() ? "" : ", ") + f;
    std::fprintf(stderr, "statfile: stopped by %s: %zu of %zu files installed; not installed: %s\n",
                 signal ? toolsystem::StopWatch::signalName(signal) : "a closed standard output", installed, files.size(),
                 left.c_str());
    if (signal) toolsystem::StopWatch::endBy(signal);
    return toolcommon::closedOutputStatus();
}

int run(const std::vector<std::string>& argv) {
    ArgCursor args(argv);
    const ArgCursor::Kind k = args.next();
    if (k == ArgCursor::End) throw UsageError("no command");
    if (k == ArgCursor::Option) {
        if (args.isHelp()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args.isVersion()) return toolcommon::printVersion("statfile");
        throw args.unknown("");
    }
    const std::string command = args.operand();
    if (command == "dump") return dump(args);
    if (command == "check") return check(args);
    if (command == "make") return make(args);
    if (command == "install") return install(args);
    throw UsageError("unknown command \"" + command + "\" (the commands are dump, check, make and install)");
}

}  // namespace

int main(int argc, char** argv) {
    return toolcommon::runTool("statfile", argc, argv, [](const std::vector<std::string>& args) { return run(args); });
}
