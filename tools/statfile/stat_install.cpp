#include "tools/statfile/stat_install.h"

#include "tools/common/ascii_case.h"
#include "tools/common/leftovers.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/stat_check.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace statfile {

namespace {

using toolcommon::joinPath;
using toolsystem::FileKind;

// dir/name as the tree spells it, whatever the case of name; as given where
// neither it nor dir exists yet.
std::string spelled(const std::string& dir, const std::string& name, bool folder = true) {
    if (toolcommon::pathKind(dir) == toolcommon::PathKind::Folder)
        if (const auto found = toolcommon::entryNamed(dir, name, folder)) return joinPath(dir, *found);
    return joinPath(dir, name);
}

// dir/name, made when missing.
std::string subdirectory(const std::string& dir, const std::string& name) {
    const std::string path = spelled(dir, name);
    toolcommon::ensureFolder(path);
    return path;
}

// path below root, as joinPath(root, ...) made it.
std::string relativeTo(const std::string& root, const std::string& path) {
    return path.substr(joinPath(root, "").size());
}

// Where the bytes an install replaces are kept: below root, beside the data
// tree, which the plug-in never reads, under the path the file had there, so
// that `statfile install --force` puts them back. One folder an install's
// second: statfile-replaced/20241225-093000/sh/DAYSTAT/600000.DAT, then
// statfile-replaced/20241225-093000-2/... .
std::string keepReplaced(const std::string& root, const toolcommon::StatLocation& at, const std::vector<std::uint8_t>& bytes) {
    const std::string kept = subdirectory(root, kKeptFolder);
    return toolcommon::keepCopy(
        [&](const std::string& tag) {
            const std::string folder = joinPath(kept, tag);
            if (toolcommon::pathKind(folder) != toolcommon::PathKind::Missing) return folder;
            toolcommon::ensureFolder(folder);
            return joinPath(subdirectory(subdirectory(folder, at.directory), data::kStatFolder),
                            toolcommon::statFileName(at.fileCode));
        },
        bytes);
}

void printNote(const std::string& line) { std::fprintf(stderr, "statfile: note: %s\n", line.c_str()); }

}  // namespace

const char* const kKeptFolder = "statfile-replaced";

TreeInstall::TreeInstall(const std::string& root, unsigned lockWaitSeconds, std::function<void(const std::string&)> note)
    : root_(root), note_(std::move(note)), lock_(root, lockWaitSeconds, note_) {}

InstallResult TreeInstall::install(const std::string& code, bool index, const std::vector<std::uint8_t>& bytes, bool force) {
    if (!toolcommon::isCodeText(code)) throw std::runtime_error("\"" + code + "\" is no code: a code is letters and digits");
    const auto at = toolcommon::locateStatFile(code, index);
    if (!at) {
        const auto other = toolcommon::locateStatFile(code, !index);
        const std::string hint = other ? toolcommon::otherKindHint(code, index, *other) : std::string();
        throw std::runtime_error("the code \"" + code + "\" belongs to no market" + (index ? " as an index" : "") + hint +
                                 ": the plug-in would never read it");
    }
    const auto data = toolcommon::subdirectoryNamed(root_, "data");
    if (!data) {
        if (toolcommon::sameName(toolcommon::leafOf(root_), "data"))
            throw std::runtime_error(root_ + " is the data tree itself: give the folder above it, the host's own, as --root");
        throw std::runtime_error(root_ + " holds no data directory: give the host's own folder as --root");
    }
    const std::string dataDir = joinPath(root_, *data);

    InstallResult r;
    const std::string marketDir = spelled(dataDir, at->directory);
    const std::string statDir = spelled(marketDir, data::kStatFolder);
    const std::string name = toolcommon::statFileName(at->fileCode);
    // The file in place under any case of its name, as the plug-in on Windows
    // finds it: judged against and replaced under its own name.
    const std::string target = spelled(statDir, name, false);
    r.target = relativeTo(root_, target);
    if (toolcommon::pathKind(statDir) == toolcommon::PathKind::Folder && recovered_.insert(statDir).second)
        for (const std::string& line : toolcommon::recoverFolder(statDir)) note_(line);

    const toolsystem::FileInfo inPlace = toolcommon::pathInfo(target, false);
    std::optional<std::vector<std::uint8_t>> old;
    switch (inPlace.kind) {
        case FileKind::Missing:
            if (toolcommon::pathKind(joinPath(statDir, name)) == toolcommon::PathKind::Folder)
                throw std::runtime_error(relativeTo(root_, joinPath(statDir, name)) + " is a folder, not a file: nothing installed");
            break;
        case FileKind::Regular: old = toolcommon::readFileBytes(target, toolcommon::kStatFileLimit); break;
        case FileKind::Folder: throw std::runtime_error(r.target + " is a folder, not a file: nothing installed");
        case FileKind::Link:
            throw std::runtime_error(r.target + " is a symbolic link, which install does not replace: nothing installed " +
                                     "(put the file itself in its place, or install into the tree the link leads to)");
        default:
            throw std::runtime_error(r.target + " is " + toolcommon::kindText(inPlace.kind) +
                                     ", not a regular file: nothing installed");
    }
    if (old && *old == bytes) {
        r.replaced = r.unchanged = true;
        r.old = std::move(*old);
        return r;
    }
    r.judgement = judgeInstall(bytes, old);
    if (r.judgement.refused() && !force) throw std::runtime_error(refusalText(r.judgement, r.target));
    if (old) {
        r.replaced = true;
        r.old = std::move(*old);
        if (r.judgement.refused() || r.judgement.rewrittenDays) r.kept = keepReplaced(root_, *at, r.old);
    }
    toolcommon::ensureFolder(marketDir);
    toolcommon::ensureFolder(statDir);
    toolcommon::ReplaceRules rules;
    if (r.replaced) rules.inPlace = &inPlace;
    try {
        r.note = toolcommon::replaceDurably(target, bytes, rules);
    } catch (const std::exception& e) {
        const std::string what = e.what();
        const bool before = what.find("is in place") == std::string::npos;
        throw std::runtime_error(what + (r.replaced && before ? "; the old file is left as it was" : ""));
    }
    return r;
}

InstallResult installStatFile(const std::string& root, const std::string& code, bool index,
                              const std::vector<std::uint8_t>& bytes, bool force) {
    return TreeInstall(root, kDefaultLockWait, printNote).install(code, index, bytes, force);
}

}  // namespace statfile
