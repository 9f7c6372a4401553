// update: the day's records of a whole market merged into its tree, each
// instrument's into its file in place, by install's rules.
#include "tools/common/messages.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/statfile_commands.h"
#include "tools/statfile/update_run.h"

#include <cstdio>

namespace statfile {

using toolcommon::say;
using toolcommon::sayCount;
using toolcommon::UsageError;

// Checks its arguments and passes all the sources through readUpdateSources before updateTree
// starts on the tree. updateTree hands each file's outcome to the first callback and returns the
// tally from which the summary and the exit status are made.
int runUpdate(const Options& o, const std::vector<std::string>& sources) {
    if (sources.empty()) throw UsageError(say("update needs the day's files: a CSV, CODE.csv, CODE.DAT or a folder of them"));
    if (toolcommon::pathKind(o.root) != toolcommon::PathKind::Folder) throw UsageError(say("--root %1: no such folder", o.root));
    const UpdateSources read = readUpdateSources(sources, o.index, o.columns);
    for (const std::string& line : read.notes) printNote(line);
    // A stop signal lets the files in hand go in; the run then says what it left.
    const toolsystem::StopWatch watch;
    const UpdateTally tally = updateTree(o.root, read, {o.force, o.wait}, [&](const FileOutcome& f) {
        if (f.state == FileOutcome::State::Refused) {
            // Refusals go to standard error and other outcomes to standard output, so the flush
            // keeps both in the order the files were handled.
            std::fflush(stdout);
            std::fprintf(stderr, "statfile: %s\n", f.line().c_str());
        } else if (o.list || f.worthALine()) {
            std::printf("%s\n", f.line().c_str());
        }
    }, printNote);
    std::printf("%s\n", say("update of %1", tally.summary()).c_str());
    if (const int signal = toolsystem::StopWatch::caught()) {
        // A process ended by a signal does not write out its stdio buffers, so the summary has to
        // be flushed before endBy below, and the message has to be printed before it too.
        std::fflush(stdout);
        std::fprintf(stderr, "statfile: %s\n",
                     sayCount(tally.notReached, "stopped by %2 before %1 file of the update: run the same update again to complete it",
                              "stopped by %2 before %1 files of the update: run the same update again to complete it",
                              say(toolsystem::StopWatch::signalName(signal)))
                         .c_str());
        toolsystem::StopWatch::endBy(signal);
    }
    // Reports files left over because the disk would refuse them as it did an earlier one, not
    // because of a signal.
    if (tally.notReached) {
        std::fflush(stdout);
        std::fprintf(stderr, "statfile: %s\n",
                     sayCount(tally.notReached,
                              "stopped there, before %1 file of the update that the disk would refuse alike: run the same update "
                              "again once it takes them",
                              "stopped there, before %1 files of the update that the disk would refuse alike: run the same update "
                              "again once it takes them")
                         .c_str());
    }
    // A rewrite, or a merge made under --force, counts as done; a single file refused or not
    // reached is enough for 2.
    return tally.refused || tally.notReached ? 2 : 0;
}

}  // namespace statfile
