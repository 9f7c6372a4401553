// replaced: the trail of what installs replaced in a host's tree. list shows
// the kept copies, restore puts one back as an install puts a file, prune
// removes the old ones.
#include "tools/common/ascii_case.h"
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/messages.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/tree_lock.h"
#include "tools/statfile/file_text.h"
#include "tools/statfile/kept_copies.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/statfile_commands.h"

#include "daystat/market.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace statfile {

using toolcommon::joinPath;
using toolcommon::leafOf;
using toolcommon::parentOf;
using toolcommon::say;
using toolcommon::sayCount;
using toolcommon::UsageError;

namespace {

// Every copy, one that cannot be read too: its line without records or
// days, why on standard error, and exit status 2, as check gives for a file
// it cannot read.
int listCopies(const Options& o) {
    // Each row must end with the same seven fields as this head, so the branches below differ only
    // in what they put in the last three: an unreadable copy leaves them empty, and a readable one
    // without records gives 0 and two empty days.
    std::string out = "copy,kept,file,bytes,records,first,last\n";
    const std::vector<KeptCopy> copies = listKeptCopies(o.root);
    std::uint64_t bytes = 0;
    std::vector<std::string> unreadable;
    for (const KeptCopy& c : copies) {
        out += toolcommon::csvField(c.copy) + "," + c.when + "," + toolcommon::csvField(c.target) + "," +
               std::to_string(c.bytes) + ",";
        if (!c.unreadable.empty()) {
            out += ",,";
            unreadable.push_back(c.unreadable);
        } else if (c.records) {
            out += std::to_string(c.records) + "," + toolcommon::formatIsoDate(c.firstDay) + "," + toolcommon::formatIsoDate(c.lastDay);
        } else {
            out += "0,,";
        }
        out += "\n";
        bytes += c.bytes;
    }
    toolcommon::writeOutput("-", out);
    for (const std::string& why : unreadable) std::fprintf(stderr, "statfile: %s\n", why.c_str());
    // The inner sayCount makes the phrase that the outer one takes as %2, because each call picks
    // singular or plural for one number only. Two copies of 150 bytes give "2 copies kept, 300
    // bytes: ...".
    printNote(copies.empty() ? say("no copies are kept below %1", o.root)
                             : sayCount(bytes, "%2, %1 byte: statfile replaced restore COPY --root %3 puts one back",
                                        "%2, %1 bytes: statfile replaced restore COPY --root %3 puts one back",
                                        sayCount(copies.size(), "%1 copy kept", "%1 copies kept"), o.root));
    return unreadable.empty() ? 0 : 2;
}

// The kept copy that copy names, as given or below root, and where it goes:
// KEPT/TAG/MARKET/DAYSTAT/CODE.DAT, KEPT root's folder of copies.
struct CopyPlace {
    std::string path, code, directory;
};
// Works upwards from the file name: the leaf gives the code, the folder two levels up the market.
// KEPT/TAG/sh/DAYSTAT/600000.DAT gives code 600000 and directory sh.
CopyPlace placeOf(const std::string& root, const std::string& copy) {
    CopyPlace p;
    // A path that names a file as it stands wins over the same path below root.
    p.path = toolcommon::pathKind(copy) == toolcommon::PathKind::File ? copy : joinPath(root, copy);
    const std::string stat = parentOf(p.path), market = parentOf(stat), tag = parentOf(market);
    const auto code = toolcommon::statFileCode(leafOf(p.path));
    // Each level is checked, so that a statistics file elsewhere, such as the one in place in the
    // tree, is not taken for a copy. The time in the tag must be readable, and the folder above it
    // must be root's own folder of copies.
    const bool kept = toolcommon::pathKind(p.path) == toolcommon::PathKind::File && code &&
                      toolcommon::sameName(leafOf(stat), data::kStatFolder) && !tagTime(leafOf(tag)).empty() &&
                      toolcommon::sameFile(parentOf(tag), joinPath(root, kKeptFolder));
    if (!kept)
        throw std::runtime_error(say("%1 is no copy kept below %2: give one that statfile replaced list --root %2 names", copy, root));
    p.code = *code;
    p.directory = leafOf(market);
    return p;
}

// Goes through TreeInstall::install as any new file does, so the file now in place is judged
// against the copy, and is itself kept when the restore is forced past a refusal or rewrites days.
int restoreCopy(const Options& o, const std::string& copy) {
    const CopyPlace p = placeOf(o.root, copy);
    // install takes a code and an index flag, not a folder, so the flag has to be worked out from
    // the market folder the copy lay in.
    const toolcommon::FileReach reach = toolcommon::reachOfFile(p.code, p.directory);
    if (reach.kind != toolcommon::FileReach::Read)
        throw std::runtime_error(say("%1 is a copy of a file the plug-in never reads (%2): not restored", copy, reach.why));
    const std::vector<std::uint8_t> bytes = toolcommon::readFileBytes(p.path, toolcommon::kStatFileLimit);
    TreeInstall tree(o.root, o.wait, printNote);
    const InstallResult r = tree.install(p.code, reach.index, bytes, o.force);
    std::fputs(installedText(r, bytes).c_str(), stdout);
    return 0;
}

// Needs olderThan set, which runReplaced checks before it calls.
int pruneCopies(const Options& o) {
    const std::int64_t now = toolsystem::fileCalls.now() / 1000000000;
    // The cast makes the product 64 bits wide: 50,000 days are 4,320,000,000 seconds, more than 32
    // bits hold. The cutoff is fixed before the lock is waited for, so a long wait does not move
    // it.
    const std::string cutoff = toolcommon::timeTag(now - static_cast<std::int64_t>(*o.olderThan) * 86400);
    // Held to the end of the function, so no install under the same lock adds copies while old
    // ones are removed and the rest counted.
    const toolcommon::TreeLock lock(o.root, o.wait, printNote);
    const PruneTally t = pruneKeptCopies(o.root, cutoff);
    const std::string before = tagTime(cutoff);
    // Three counts, each a phrase that takes the one before it.
    const std::string line =
        t.copies ? sayCount(t.bytes, "%2 (%1 byte)", "%2 (%1 bytes)",
                            sayCount(t.folders, "%2 in %1 folder kept before %3", "%2 in %1 folders kept before %3",
                                     sayCount(t.copies, "removed %1 copy", "removed %1 copies"), before))
                 : say("no copy kept before %1: nothing removed", before);
    // Three copies in two folders, 900 bytes in all, with one left, read "removed 3 copies in 2
    // folders kept before T (900 bytes); 1 copy left", T being the cutoff's time.
    std::printf("%s\n", sayCount(t.left, "%2; %1 copy left", "%2; %1 copies left", line).c_str());
    return 0;
}

}  // namespace

// Settles the whole command line before an action starts. An option that belongs to another action
// is refused rather than ignored, so prune with --force stops here.
int runReplaced(const Options& o, const std::vector<std::string>& operands) {
    if (operands.empty()) throw UsageError(say("replaced needs what to do: list, restore COPY or prune --older-than DAYS"));
    const std::string& what = operands[0];
    if (toolcommon::pathKind(o.root) != toolcommon::PathKind::Folder) throw UsageError(say("--root %1: no such folder", o.root));
    const bool restore = toolcommon::sameName(what, "restore"), prune = toolcommon::sameName(what, "prune");
    if (!restore && !prune && !toolcommon::sameName(what, "list"))
        throw UsageError(say("replaced %1: name list, restore COPY or prune --older-than DAYS", what));
    const std::string name = "replaced " + toolcommon::asciiLower(what);
    if (o.force && !restore) throw UsageError(say("--force does not apply to %1", name));
    if (o.olderThan && !prune) throw UsageError(say("--older-than does not apply to %1", name));
    if (restore) {
        if (operands.size() != 2) throw UsageError(say("replaced restore needs one COPY, as statfile replaced list names it"));
        return restoreCopy(o, operands[1]);
    }
    // restore has returned by now, so this holds for list and prune, whose one operand is their
    // own name.
    if (operands.size() != 1) throw UsageError(say("%1 takes no operand but --root DIR", name));
    if (prune && !o.olderThan) throw UsageError(say("replaced prune needs --older-than DAYS, the age of the copies it removes"));
    return prune ? pruneCopies(o) : listCopies(o);
}

}  // namespace statfile
