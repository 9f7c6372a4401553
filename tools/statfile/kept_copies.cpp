/*
 * Files away the bytes that an install is about to replace, and later lists, sizes and prunes
 * them. The folder name carries the time: keep makes it from the tag keepCopy offers, and tagTime
 * decides for the other functions which folders hold copies. Below that folder a copy has the path
 * it had below data, which is how listKeptCopies tells where it came from. RunCopies remembers its
 * folder between calls, so one object should serve a whole run.
 */
#include "tools/statfile/kept_copies.h"

#include "daystat/day_stat_file.h"
#include "daystat/market.h"
#include "tools/common/ascii_case.h"
#include "tools/common/leftovers.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"
#include "tools/common/tool_files.h"

#include <algorithm>
#include <stdexcept>

namespace statfile {

using toolcommon::joinPath;
using toolcommon::PathKind;

const char* const kKeptFolder = "statfile-replaced";

namespace {

// dir/name, made where missing.
std::string subfolder(const std::string& dir, const std::string& name) {
    const std::string path = joinPath(dir, name);
    toolcommon::ensureFolder(path);
    return path;
}

// Takes the folder under the name it is found by, or the usual name where there is none. It
// creates nothing, so listing a host that never kept a copy leaves no trace; keep makes the folder
// itself.
std::string keptFolder(const std::string& root) {
    const auto found = toolcommon::subdirectoryNamed(root, kKeptFolder);
    return joinPath(root, found ? *found : kKeptFolder);
}

// The files below dir, leftovers of a write cut short aside, as paths below it.
void filesBelow(const std::string& dir, const std::string& below, std::vector<std::string>& out) {
    for (const toolsystem::FolderEntry& e : toolcommon::listDirectory(dir)) {
        const std::string rel = below.empty() ? e.name : joinPath(below, e.name);
        if (e.directory)
            filesBelow(joinPath(dir, e.name), rel, out);
        else if (toolcommon::leftoverOf(e.name).kind == toolcommon::Leftover::None)
            out.push_back(rel);
    }
}

// The folders of copies below root, by their names, oldest first.
std::vector<std::string> tagFolders(const std::string& kept) {
    std::vector<std::string> tags;
    if (toolcommon::pathKind(kept) != PathKind::Folder) return tags;
    for (const toolsystem::FolderEntry& e : toolcommon::listDirectory(kept))
        if (e.directory && !tagTime(e.name).empty()) tags.push_back(e.name);
    // 20241225-093000-10 after 20241225-093000-9.
    std::sort(tags.begin(), tags.end(), [](const std::string& a, const std::string& b) {
        // Plain text order would put -10 before -9, as 1 sorts before 9. So where the first 15
        // characters agree, the shorter tag goes first, which also puts the one without a number
        // ahead of -2.
        return a.size() != b.size() && a.compare(0, 15, b, 0, 15) == 0 ? a.size() < b.size() : a < b;
    });
    return tags;
}

bool digits(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string tagTime(const std::string& tag) {
    if (!digits(tag, 0, 8) || tag.size() < 15 || tag[8] != '-' || !digits(tag, 9, 6)) return std::string();
    // A bare dash at the end, 16 characters in all, needs its own test: digits() asked for 0
    // characters finds nothing wrong and says yes.
    if (tag.size() > 15 && (tag[15] != '-' || tag.size() == 16 || !digits(tag, 16, tag.size() - 16))) return std::string();
    return tag.substr(0, 4) + "-" + tag.substr(4, 2) + "-" + tag.substr(6, 2) + " " + tag.substr(9, 2) + ":" +
           tag.substr(11, 2) + ":" + tag.substr(13, 2);
}

std::string RunCopies::keep(const std::string& directory, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto below = [&](const std::string& folder) {
        return joinPath(joinPath(joinPath(folder, directory), data::kStatFolder), name);
    };
    // The run's folder is used again as long as it has no file at this path. Otherwise the code
    // below starts a new one, and folder_ then points there for the calls that follow.
    if (!folder_.empty() && toolcommon::pathInfo(below(folder_), false).kind == toolsystem::FileKind::Missing) {
        subfolder(subfolder(folder_, directory), data::kStatFolder);
        const std::string path = below(folder_);
        toolcommon::replaceDurably(path, bytes);
        return path;
    }
    const std::string kept = keptFolder(root_);
    toolcommon::ensureFolder(kept);
    return toolcommon::keepCopy(
        [&](const std::string& tag) {
            const std::string folder = joinPath(kept, tag);
            // A folder that exists may belong to another run, so its own path is given back: being
            // taken, it sends keepCopy on to another tag, such as 20241225-093000-2, and two runs
            // do not mix their copies.
            if (toolcommon::pathKind(folder) != PathKind::Missing) return folder;
            toolcommon::ensureFolder(folder);
            folder_ = folder;
            subfolder(subfolder(folder, directory), data::kStatFolder);
            return below(folder);
        },
        bytes);
}

std::vector<KeptCopy> listKeptCopies(const std::string& root) {
    std::vector<KeptCopy> copies;
    const std::string kept = keptFolder(root);
    const auto dataFolder = toolcommon::subdirectoryNamed(root, "data");
    for (const std::string& tag : tagFolders(kept)) {
        std::vector<std::string> files;
        filesBelow(joinPath(kept, tag), std::string(), files);
        for (const std::string& rel : files) {
            KeptCopy c;
            c.copy = joinPath(joinPath(toolcommon::leafOf(kept), tag), rel);
            c.when = tagTime(tag);
            c.target = joinPath(dataFolder ? *dataFolder : "data", rel);
            const std::string path = joinPath(root, c.copy);
            std::vector<std::uint8_t> bytes;
            try {
                bytes = toolcommon::readFileBytes(path, toolcommon::kStatFileLimit);
            } catch (const std::runtime_error& e) {
                // One copy that fails to read does not end the list: it goes in with the reason
                // and its size, its records and days left at 0.
                c.unreadable = e.what();
                c.bytes = toolcommon::pathInfo(path, false).size;
                copies.push_back(c);
                continue;
            }
            const toolcommon::StatFindings f = toolcommon::checkStatFile(data::spanOf(bytes));
            c.bytes = f.size;
            c.records = f.recordCount;
            c.firstDay = f.firstDay;
            c.lastDay = f.lastDay;
            copies.push_back(c);
        }
    }
    return copies;
}

PruneTally pruneKeptCopies(const std::string& root, const std::string& cutoff) {
    PruneTally t;
    const std::string kept = keptFolder(root);
    for (const std::string& tag : tagFolders(kept)) {
        const std::string folder = joinPath(kept, tag);
        std::vector<std::string> files;
        filesBelow(folder, std::string(), files);
        // Both sides have digits of fixed width, so text order is time order. For the cutoff
        // 20241225-093000 the folder 20241225-092959 goes, while 20241225-093000-2 is compared by
        // its first 15 characters, comes out equal and stays.
        if (tag.compare(0, 15, cutoff) >= 0) {
            t.left += files.size();
            continue;
        }
        // The sizes must be read before removeTree, as there is nothing left to measure after it.
        for (const std::string& rel : files) t.bytes += toolcommon::pathInfo(joinPath(folder, rel), false).size;
        toolcommon::removeTree(folder);
        ++t.folders;
        t.copies += files.size();
    }
    return t;
}

std::string keptSizeNote(const std::string& root) {
    const std::string kept = keptFolder(root);
    std::uint64_t bytes = 0;
    std::size_t count = 0;
    for (const std::string& tag : tagFolders(kept)) {
        std::vector<std::string> files;
        filesBelow(joinPath(kept, tag), std::string(), files);
        for (const std::string& rel : files) bytes += toolcommon::pathInfo(joinPath(joinPath(kept, tag), rel), false).size;
        count += files.size();
    }
    // A total of exactly 100000000 bytes still gives no note. Above it the size is told in whole
    // millions, the rest dropped: 123456789 bytes read as 123 MB.
    if (bytes <= kKeptSizeWorthTelling) return std::string();
    return toolcommon::sayCount(count,
                                "the copies kept in %2 hold %3 MB in %1 file: statfile replaced list --root %4 lists them, "
                                "statfile replaced prune --root %4 --older-than DAYS removes old ones",
                                "the copies kept in %2 hold %3 MB in %1 files: statfile replaced list --root %4 lists them, "
                                "statfile replaced prune --root %4 --older-than DAYS removes old ones",
                                kept, bytes / 1000000, root);
}

}  // namespace statfile
