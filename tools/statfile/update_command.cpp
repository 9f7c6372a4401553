// update: the day's records of a whole market merged into its tree, each
// instrument's into its file in place, by install's rules.
#include "tools/common/number_text.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/statfile_commands.h"
#include "tools/statfile/update_run.h"

#include <cstdio>

namespace statfile {

using toolcommon::UsageError;

int runUpdate(const Options& o, const std::vector<std::string>& sources) {
    if (sources.empty()) throw UsageError("update needs the day's files: a CSV, CODE.csv, CODE.DAT or a folder of them");
    if (toolcommon::pathKind(o.root) != toolcommon::PathKind::Folder) throw UsageError("--root " + o.root + ": no such folder");
    const UpdateSources read = readUpdateSources(sources, o.index, o.columns);
    for (const std::string& line : read.notes) printNote(line);
    // A stop signal lets the files in hand go in; the run then says what it left.
    const toolsystem::StopWatch watch;
    const UpdateTally tally = updateTree(o.root, read, {o.force, o.wait}, [&](const FileOutcome& f) {
        if (f.state == FileOutcome::State::Refused) {
            std::fflush(stdout);
            std::fprintf(stderr, "statfile: %s\n", f.line().c_str());
        } else if (o.list || f.worthALine()) {
            std::printf("%s\n", f.line().c_str());
        }
    }, printNote);
    std::printf("update of %s\n", tally.summary().c_str());
    if (const int signal = toolsystem::StopWatch::caught()) {
        std::fflush(stdout);
        std::fprintf(stderr, "statfile: stopped by %s before %s of the update: run the same update again to complete it\n",
                     toolsystem::StopWatch::signalName(signal), toolcommon::countText(tally.notReached, "file", "files").c_str());
        toolsystem::StopWatch::endBy(signal);
    }
    if (tally.notReached) {
        std::fflush(stdout);
        std::fprintf(stderr, "statfile: stopped there, before %s of the update that the disk would refuse alike: run the "
                     "same update again once it takes them\n",
                     toolcommon::countText(tally.notReached, "file", "files").c_str());
    }
    return tally.refused || tally.notReached ? 2 : 0;
}

}  // namespace statfile
