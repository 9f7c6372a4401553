// install: statistics files into a running host's data tree, each where the
// plug-in looks for its code, refused where it would lose data.
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/statfile_commands.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace statfile {

using toolcommon::say;
using toolcommon::sayCount;
using toolcommon::UsageError;

namespace {

// The files an install takes: each named, and the CODE.DAT files of a
// folder named, in name order; a folder's other entries are skipped, with a note.
std::vector<std::string> filesToInstall(const std::vector<std::string>& given) {
    std::vector<std::string> files;
    for (const std::string& g : given) {
        if (g == "-" || toolcommon::pathKind(g) != toolcommon::PathKind::Folder) {
            files.push_back(g);
            continue;
        }
        std::vector<std::string> skipped;
        const std::size_t before = files.size();
        for (const toolsystem::FolderEntry& e : toolcommon::listDirectory(g)) {
            if (!e.directory && toolcommon::statFileCode(e.name))
                files.push_back(toolcommon::joinPath(g, e.name));
            else
                skipped.push_back(e.name);
        }
        if (files.size() == before) throw std::runtime_error(say("%1 holds no CODE.DAT file: give the folder of the files to install", g));
        if (!skipped.empty())
            printNote(sayCount(skipped.size(), "%2: %1 entry skipped, not named CODE.DAT: %3", "%2: %1 entries skipped, not named CODE.DAT: %3", g,
                               listed(skipped)));
    }
    return files;
}

}  // namespace

int runInstall(const Options& o, const std::vector<std::string>& given) {
    const std::string& root = o.root;
    if (given.empty()) throw UsageError(say("install needs the files to put in place"));
    if (toolcommon::pathKind(root) != toolcommon::PathKind::Folder) throw UsageError(say("--root %1: no such folder", root));
    const std::vector<std::string> files = filesToInstall(given);
    // A stop signal or a closed output lets the file in hand finish; the
    // batch then stops and says what went in and what did not.
    const toolsystem::StopWatch watch;
    int status = 0;
    std::size_t installed = 0, next = 0, replaced = 0, created = 0, unchanged = 0;
    std::vector<std::string> failed;
    bool outputGone = false;
    {
        TreeInstall tree(root, o.wait, printNote);
        for (; next < files.size() && !toolsystem::StopWatch::caught() && !outputGone; ++next) {
            const std::string& path = files[next];
            const std::string name = toolcommon::leafOf(path);
            try {
                const auto code = toolcommon::statFileCode(name);
                // A name the plug-in never reads is told as such, but a path
                // that names nothing is a mistyped path first.
                if (!code && toolcommon::pathKind(path) == toolcommon::PathKind::Missing)
                    throw std::runtime_error(say("not installed: no such file or folder"));
                if (!code)
                    throw std::runtime_error(say("not installed: name it CODE.DAT, as the plug-in names the file of a code (600000.DAT)"));
                const std::vector<std::uint8_t> bytes = toolcommon::readInput(path, toolcommon::kStatFileLimit);
                const InstallResult r = tree.install(*code, o.index, bytes, o.force);
                ++installed;
                ++(r.unchanged ? unchanged : r.replaced ? replaced : created);
                std::fputs(installedText(r, bytes).c_str(), stdout);
                outputGone = std::fflush(stdout) != 0 && toolcommon::outputClosed();
            } catch (const std::exception& e) {
                std::fflush(stdout);
                failed.push_back(path);
                status = 2;
                // A full or read-only disk fails every file after this one
                // alike: told once, with its fix and what did not go in.
                const bool disk = toolcommon::failsEveryFile(e);
                std::string line = path + ": " + e.what();
                if (disk && next + 1 < files.size()) {
                    failed.insert(failed.end(), files.begin() + static_cast<std::ptrdiff_t>(next) + 1, files.end());
                    line += say("; stopped there: %1 of %2 files installed; not installed: %3", installed, files.size(),
                                toolcommon::joined(failed));
                    std::fprintf(stderr, "statfile: %s\n", line.c_str());
                    return status;
                }
                std::fprintf(stderr, "statfile: %s\n", line.c_str());
            }
        }
    }
    if (next == files.size()) {
        if (files.size() > 1)
            std::printf("%s\n", say("%1 files: %2 replaced, %3 new, %4 unchanged, %5 refused", files.size(), replaced, created,
                                    unchanged, failed.size())
                                    .c_str());
        return status;
    }
    const int signal = toolsystem::StopWatch::caught();
    failed.insert(failed.end(), files.begin() + static_cast<std::ptrdiff_t>(next), files.end());
    const std::string notIn = toolcommon::joined(failed);
    std::fprintf(stderr, "statfile: %s\n",
                 (signal ? say("stopped by %1: %2 of %3 files installed; not installed: %4", say(toolsystem::StopWatch::signalName(signal)),
                               installed, files.size(), notIn)
                         : say("stopped by a closed standard output: %1 of %2 files installed; not installed: %3", installed,
                               files.size(), notIn))
                     .c_str());
    if (signal) toolsystem::StopWatch::endBy(signal);
    return toolsystem::closedOutputStatus();
}

}  // namespace statfile
