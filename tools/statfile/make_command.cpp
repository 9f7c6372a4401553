// make: a statistics file from a CSV of records, written whole or not at
// all, and over a file that exists only with --force, which keeps a copy.
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/leftovers.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"
#include "tools/common/tool_files.h"
#include "tools/common/tree_lock.h"
#include "tools/statfile/far_days.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/stat_records.h"
#include "tools/statfile/statfile_commands.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace statfile {

using toolcommon::formatIsoDate;
using toolcommon::say;
using toolcommon::sayCount;
using toolcommon::UsageError;

// The CSV and its records are checked before the output's lock is taken, so a CSV that is refused
// never holds up other writers of the tree. A refusal leaves by exception, UsageError where the
// arguments are wrong; the returns all give 0.
int runMake(const Options& o, const std::vector<std::string>& files) {
    const std::uint32_t cut = o.cut;
    if (files.size() != 2) throw UsageError(say("make needs a CSV file and an output file"));
    const std::string& csv = files[0];
    const std::string& out = files[1];
    // Checked before the CSV is opened. A dash is left out, as it stands for standard output and
    // names no file.
    if (out != "-" && toolcommon::sameFile(csv, out))
        throw std::runtime_error(say("%1 is the CSV that make reads, %2: nothing written", out, shownName(csv)));
    // Row by row: the CSV may be far larger than the file it makes.
    toolcommon::CsvReader reader = toolcommon::openCsv(csv);
    const toolcommon::CsvColumns found = reader.columns(recordColumns(), o.columns);
    reader.requireAliases(found, o.columns);
    if (!found.ignored.empty())
        printNote(say("%1: %2, which no field of a record takes (--column NAME=FIELD reads column NAME as FIELD)",
                      shownName(csv), toolcommon::ignoredText(found.ignored)));
    MadeStatFile made = statFileFromCsv(reader, o.header, o.columns);
    std::vector<std::uint8_t>& bytes = made.bytes;
    // The check runs on the whole file, before --cut shortens it, so the record numbers it gives
    // fit made.lines, which turns a record into its line of the CSV.
    const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
    if (f.recordCount == 0)
        throw std::runtime_error(
            say("%1 gives no record, and a file without one is of no use to the plug-in: nothing written", shownName(csv)));
    // Keeps the subtraction in the resize below from wrapping round. A cut of the full length
    // passes and leaves no bytes at all.
    if (cut > bytes.size())
        throw UsageError(say("--cut %1 is more than the %2 bytes that %3 makes", cut, bytes.size(), shownName(csv)));
    // The format allows such files and tests want them: written, with a word.
    if (!f.disorder.empty()) {
        const toolcommon::DayStep& s = f.disorder.front();
        const std::string what = s.day == s.previousDay
                                     ? say("repeats the day of the line before it, %1", formatIsoDate(s.day))
                                     : say("falls back to %1 from %2", formatIsoDate(s.day), formatIsoDate(s.previousDay));
        const std::string more =
            f.disorder.size() > 1 ? sayCount(f.disorder.size(), " (%1 line in all)", " (%1 lines in all)") : "";
        std::fprintf(stderr, "statfile: %s\n",
                     say("warning: %1:%2: %3%4; BIGORDER and ORDER may give nothing for the bars after it; written all "
                         "the same",
                         shownName(csv), made.lines[s.record], what, more)
                         .c_str());
    }
    // This holds for standard output as well. One --force answers both this and the replacing of a
    // file further down: a run that gives it for one allows the other.
    if (const auto far = farDayOf(bytes, today())) {
        const std::string where = shownName(csv) + ":" + std::to_string(made.lines[far->record]);
        if (!o.force)
            throw std::runtime_error(say("%1: %2: a mistyped year? In a file it would make every correct update after it "
                                         "look like a loss of days; nothing written (--force makes it all the same)",
                                         where, farDayText(*far)));
        std::fprintf(stderr, "statfile: %s\n",
                     say("warning: %1: %2; written all the same, by --force", where, farDayText(*far)).c_str());
    }
    // Of 230 bytes, a 6-byte header and 8 records of 28, --cut 22 leaves 208: the header, 7 whole
    // records and 6 bytes of record 7.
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
        // The lock lives in the optional until runMake returns, so reading, copying and replacing
        // all happen under it. Recovery comes before the look at the output, as dealing with
        // leftovers may change what lies there.
        lock.emplace(lockFolder, o.wait, printNote);
        for (const std::string& line : toolcommon::recoverFolder(toolcommon::parentOf(out), toolcommon::leafOf(out)))
            printNote(line);
    }
    const toolsystem::FileInfo inPlace = toolcommon::pathInfo(out, false);
    if (inPlace.kind != toolsystem::FileKind::Missing && inPlace.kind != toolsystem::FileKind::Regular &&
        inPlace.kind != toolsystem::FileKind::Folder)
        throw std::runtime_error(
            say("%1 is %2, which make does not replace: nothing written", out, toolcommon::kindText(inPlace.kind)));
    std::optional<std::vector<std::uint8_t>> old;
    if (inPlace.kind == toolsystem::FileKind::Regular) old = toolcommon::readFileBytes(out, toolcommon::kStatFileLimit);
    // Where no file was read the optional is empty and equals no vector, so just an output that
    // already holds these bytes ends here, needing neither --force nor a copy.
    if (old == bytes) return 0;
    std::string kept;
    toolcommon::ReplaceRules rules;
    if (old) {
        if (!o.force)
            throw std::runtime_error(say("%1 exists, %2: make replaces it only with --force, which keeps a copy; nothing written",
                                         out, contentText(*old)));
        // Copied before the replacing: if this throws, the output has not been touched. 600000.DAT
        // gives a name like 600000.DAT.replaced-20241225-093000, which no longer ends in .DAT.
        kept = toolcommon::keepCopy([&](const std::string& tag) { return out + ".replaced-" + tag; }, *old);
        // Points at a local, which has to stay alive until replaceDurably is done.
        rules.inPlace = &inPlace;
    }
    toolcommon::replaceDurably(out, bytes, rules);
    if (old)
        std::fprintf(stderr, "statfile: %s\n",
                     say("replaced %1; the file it was, %2, is kept as %3", out, contentText(*old), kept).c_str());
    return 0;
}

}  // namespace statfile
