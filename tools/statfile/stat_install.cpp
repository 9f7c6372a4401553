/*
 * Puts statistics files into a host's data tree, one at a time or as a batch, under a lock held
 * for the life of a TreeInstall. install checks the code and hands place a maker that returns the
 * given bytes; place does the work for both. It finds the target as the tree spells it, reads the
 * file there, has the new bytes made and judged, keeps the old bytes where that is due, and only
 * then replaces or stages the file. The folder listings are shared by these steps and must be told
 * of whatever the run makes.
 */
#include "tools/statfile/stat_install.h"

#include "tools/common/ascii_case.h"
#include "tools/common/leftovers.h"
#include "tools/common/messages.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/stat_check.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace statfile {

namespace {

using toolcommon::joinPath;
using toolcommon::say;
using toolsystem::FileKind;

// path below root, as joinPath(root, ...) made it.
std::string relativeTo(const std::string& root, const std::string& path) {
    // joinPath(root, "") is measured instead of root, so that the separator is counted just where
    // joinPath adds one. The path must have been joined to this same root, as its beginning is cut
    // off without being compared.
    return path.substr(joinPath(root, "").size());
}

void printNote(const std::string& line) { std::fprintf(stderr, "statfile: %s\n", say("note: %1", line).c_str()); }

// root's data folder, in any case. Every file of a batch needs it: its lack
// is told once, with the folder to make.
std::string dataFolderOf(const std::string& root) {
    // Looking below root comes first, so a host folder that is itself named data is accepted as
    // long as it holds a data folder.
    if (const auto data = toolcommon::subdirectoryNamed(root, "data")) return joinPath(root, *data);
    if (toolcommon::sameName(toolcommon::leafOf(root), "data"))
        throw std::runtime_error(say("%1 is the data tree itself: give the folder above it, the host's own, as --root", root));
    const std::string data = joinPath(root, "data");
    throw std::runtime_error(say("%1 holds no data folder: where %1 is the host's own folder, make %2 (the plug-in reads %3 and "
                                 "the like); else give the host's folder as --root",
                                 root, data, joinPath(joinPath(joinPath(data, "sh"), data::kStatFolder), "600000.DAT")));
}

// Whether path is still the file that info describes.
bool stillInPlace(const std::string& path, const toolsystem::FileInfo& info) {
    // Identity is the kind, the volume and the file id, not size or time: a file renamed over the
    // path has another id even when its bytes are alike.
    const toolsystem::FileInfo now = toolcommon::pathInfo(path, false);
    return now.kind == info.kind && now.volume == info.volume && std::memcmp(now.id, info.id, sizeof now.id) == 0;
}

}  // namespace

std::string noMarketText(const std::string& code, bool index) {
    // Tries the code as the other kind, an index for a stock or the reverse. The hint stays empty
    // when that finds no market either.
    const auto other = toolcommon::locateStatFile(code, !index);
    const std::string hint = other ? toolcommon::otherKindHint(code, index, *other) : std::string();
    return index ? say("the code \"%1\" belongs to no market as an index%2: the plug-in would never read it", code, hint)
                 : say("the code \"%1\" belongs to no market%2: the plug-in would never read it", code, hint);
}
// The members are initialised in the order the class declares them, which matters twice. dataDir_
// comes before lock_, so a root without a data folder throws before a lock is taken; and note_
// comes before lock_, which is given the member because the parameter has been moved from.
TreeInstall::TreeInstall(const std::string& root, unsigned lockWaitSeconds, std::function<void(const std::string&)> note)
    : root_(root), note_(std::move(note)), dataDir_(dataFolderOf(root)), lock_(root, lockWaitSeconds, note_), copies_(root) {}

// Gives dir/name with the spelling of the entry already there, or with name as passed when there
// is none, so the result can be used for a file or folder yet to be made.
std::string TreeInstall::spelled(const std::string& dir, const std::string& name, bool folder) {
    auto at = listings_.find(dir);
    if (at == listings_.end()) {
        // A folder not made yet is listed once it is.
        if (toolcommon::pathKind(dir) != toolcommon::PathKind::Folder) return joinPath(dir, name);
        at = listings_.emplace(dir, Listing()).first;
        // The upper-case key can stand for several entries, since a file system that tells case
        // apart may hold both 600000.dat and 600000.DAT. That is why each key has a list, from
        // which entryNamedIn picks.
        for (toolsystem::FolderEntry& e : toolcommon::listDirectory(dir)) at->second[toolcommon::asciiUpper(e.name)].push_back(std::move(e));
    }
    const auto same = at->second.find(toolcommon::asciiUpper(name));
    const auto found = same == at->second.end() ? std::nullopt : toolcommon::entryNamedIn(same->second, name, folder);
    return joinPath(dir, found ? *found : name);
}

// A folder without a listing is skipped: when it is first listed, the new entry is read from the
// disk with the others.
void TreeInstall::made(const std::string& dir, const std::string& name, bool folder) {
    const auto at = listings_.find(dir);
    if (at != listings_.end()) at->second[toolcommon::asciiUpper(name)].push_back({name, folder});
}

std::string TreeInstall::targetOf(const toolcommon::StatLocation& at) {
    const std::string statDir = spelled(spelled(dataDir_, at.directory, true), data::kStatFolder, true);
    // What a run cut short left there is put right before the folder is read.
    if (!listings_.count(statDir) && toolcommon::pathKind(statDir) == toolcommon::PathKind::Folder)
        for (const std::string& line : toolcommon::recoverFolder(statDir)) note_(line);
    // The file in place under any case of its name, as the plug-in on Windows
    // finds it: judged against and replaced under its own name.
    return relativeTo(root_, spelled(statDir, toolcommon::statFileName(at.fileCode), false));
}

InstallResult TreeInstall::install(const std::string& code, bool index, const std::vector<std::uint8_t>& bytes, bool force) {
    if (!toolcommon::isCodeText(code)) throw std::runtime_error(say("\"%1\" is no code: a code is letters and digits", code));
    const auto at = toolcommon::locateStatFile(code, index);
    if (!at) throw std::runtime_error(noMarketText(code, index));
    return place(
        *at,
        [&](const std::optional<std::vector<std::uint8_t>>& old) {
            // The judge refers to the old bytes instead of copying them. They belong to place,
            // which calls the judge before it moves them into the result.
            return MadeFile{bytes, [&old](const std::vector<std::uint8_t>& b) { return judgeInstall(b, old); }, {}};
        },
        force, Change::Install);
}

InstallResult TreeInstall::place(const toolcommon::StatLocation& at, const MakeFile& make, bool force, Change change,
                                 toolcommon::ReplaceBatch* batch) {
    InstallResult r;
    r.target = targetOf(at);
    const std::string target = joinPath(root_, r.target);
    const std::string statDir = toolcommon::parentOf(target);
    const std::string marketDir = toolcommon::parentOf(statDir);
    const std::string name = toolcommon::leafOf(target);

    // Describes a link itself and not what it leads to, or the link case below could not arise.
    // The same description later tells whether the old file is still there.
    const toolsystem::FileInfo inPlace = toolcommon::pathInfo(target, false);
    // Unset means no file; a file of no bytes is a set value that is empty. The maker and the
    // judge can tell the two apart.
    std::optional<std::vector<std::uint8_t>> old;
    switch (inPlace.kind) {
        case FileKind::Missing: break;
        case FileKind::Regular: old = toolcommon::readFileBytes(target, toolcommon::kStatFileLimit); break;
        case FileKind::Folder: throw std::runtime_error(say("%1 is a folder, not a file: nothing installed", r.target));
        case FileKind::Link:
            throw std::runtime_error(say("%1 is a symbolic link, which install does not replace: nothing installed (put the file "
                                         "itself in its place, or install into the tree the link leads to)",
                                         r.target));
        default:
            throw std::runtime_error(say("%1 is %2, not a regular file: nothing installed", r.target, toolcommon::kindText(inPlace.kind)));
    }
    MadeFile m = make(old);
    // Equal bytes end the work before the judgement, the copy and the write, and nothing is staged
    // in a batch.
    if (old && *old == m.bytes) {
        r.replaced = r.unchanged = true;
        r.old = std::move(*old);
        return r;
    }
    r.judgement = m.judge(m.bytes);
    // A far day the file in place holds already is no new harm: only one it
    // would bring counts.
    const std::int32_t now = today();
    if (auto far = farDayOf(m.bytes, now); far && !(old && farDayOf(*old, now))) r.judgement.farDay = std::move(far);
    // Asked only once a far day counts against the file.
    if (r.judgement.farDay && m.originOf) r.judgement.farDay->origin = m.originOf(r.judgement.farDay->day);
    if (r.judgement.refused() && !force) throw std::runtime_error(refusedChangeText(r.judgement, r.target, change));
    if (old) {
        r.replaced = true;
        r.old = std::move(*old);
        // Past the throw above, refused() means that force was given. A file that is neither
        // refused nor rewrites days replaces the old one without a copy.
        if (r.judgement.refused() || r.judgement.rewrittenDays) {
            // Must be read before keep, which changes the answer; otherwise the note on size would
            // not come with the run's first copy.
            const bool first = !copies_.keptAny();
            r.kept = copies_.keep(at.directory, toolcommon::statFileName(at.fileCode), r.old);
            if (first)
                if (const std::string line = keptSizeNote(root_); !line.empty()) note_(line);
        }
    }
    // A folder listed in this run is there; one not listed yet is made where missing.
    for (const std::string& dir : {marketDir, statDir})
        if (!listings_.count(dir) && toolcommon::pathKind(dir) == toolcommon::PathKind::Missing) {
            // Made only after the judgement, so a refused file leaves no new folders behind. The
            // market folder comes first, as the other lies in it. The new folder is entered in its
            // parent's listing and given an empty listing of its own, which is right as nothing is
            // in it yet.
            toolcommon::ensureFolder(dir);
            made(toolcommon::parentOf(dir), toolcommon::leafOf(dir), true);
            listings_.emplace(dir, Listing());
        }
    toolcommon::ReplaceRules rules;
    if (r.replaced) rules.inPlace = &inPlace;
    try {
        if (batch)
            batch->stage(target, m.bytes, rules);
        else
            r.note = toolcommon::replaceDurably(target, m.bytes, rules);
    } catch (const std::exception& e) {
        // Only a file that was there is left as it was, where it still is (a
        // failure after the rename leaves the new one); a new one is simply not there.
        const std::string text = e.what() + (r.replaced && stillInPlace(target, inPlace) ? say("; the old file is left as it was") : "");
        // The type and error code are carried over, so that a caller can still tell a file error
        // from others although the text has grown.
        if (const auto* f = dynamic_cast<const toolcommon::FileError*>(&e)) throw toolcommon::FileError(text, f->error);
        throw std::runtime_error(text);
    }
    if (!r.replaced) made(statDir, name, false);
    return r;
}

InstallResult installStatFile(const std::string& root, const std::string& code, bool index,
                              const std::vector<std::uint8_t>& bytes, bool force) {
    // The temporary lives until the full expression ends, so the lock covers the whole install and
    // is let go on return or throw.
    return TreeInstall(root, kDefaultLockWait, printNote).install(code, index, bytes, force);
}

}  // namespace statfile
