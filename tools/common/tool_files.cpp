/*
 * Reads files whole or in pieces, replaces them by way of a new file beside the old one, and looks
 * up, lists and removes paths. System calls on files go through fileCalls, which gives an error
 * code that is 0 on success; the functions here turn a code into an exception with a readable
 * text, or drop it where failure does not matter. A replace runs in a fixed order: writeBeside
 * makes and closes the new file, putInPlace renames it, and the folder is flushed last.
 * ReplaceBatch splits the same steps so that many files share their flushes.
 */
#include "tools/common/tool_files.h"

#include "tools/common/ascii_case.h"
#include "tools/common/leftovers.h"
#include "tools/common/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace toolcommon {

using toolsystem::fileCalls;
using toolsystem::FileInfo;
using toolsystem::FileKind;
using toolsystem::Handle;
using toolsystem::SysError;

namespace {

// text, marked with toSay, has %1 for the path and %2 for the reason.
FileError fileError(const char* text, const std::string& path, SysError error) {
    return FileError(say(text, path, reasonText(error)), error);
}

std::runtime_error folderError(const std::string& path) { return std::runtime_error(say("%1 is a folder, not a file", path)); }

// A handle that closes itself.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(Handle h) : h_(h) {}
    ~OpenFile() {
        if (h_ != toolsystem::kNoHandle) fileCalls.close(h_);
    }
    // A copy would close the same handle a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    Handle get() const { return h_; }
    // For calls that fill in a handle. It must hold none at that moment, since the old one would
    // be overwritten without being closed.
    Handle& out() { return h_; }
    // Closes now, where the close's error matters.
    SysError close() {
        // The handle is forgotten even when closing fails, so the destructor does not close it
        // again. There is no test for an empty handle here; callers make sure one is held.
        const SysError e = fileCalls.close(h_);
        h_ = toolsystem::kNoHandle;
        return e;
    }

private:
    Handle h_ = toolsystem::kNoHandle;
};

std::vector<std::uint8_t> readHandle(Handle h, const std::string& name, const ReadLimit& limit, std::uint64_t sizeHint) {
    std::vector<std::uint8_t> bytes;
    // One read for a file of known size: a screen reads thousands, and under
    // Wine every call is a trip to its server.
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(sizeHint, limit.bytes)) + 1;
    if (chunk < 65536) chunk = 65536;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + chunk);
        std::size_t got = 0;
        if (const SysError e = fileCalls.read(h, bytes.data() + at, chunk, got)) throw fileError(toSay("cannot read %1: %2"), name, e);
        bytes.resize(at + got);
        // Tested before the return below, so that a last read that crosses the limit is refused
        // too.
        if (bytes.size() > limit.bytes)
            throw std::runtime_error(say("%1 holds more than %2 bytes, %3: not read", name, limit.bytes, say(limit.what)));
        // A regular file read short is read to its end; a pipe is read until it ends.
        if (got == 0 || (sizeHint && got < chunk)) return bytes;
        chunk = 65536;
    }
}

bool sameSecond(std::int64_t a, std::int64_t b) {
    // Times are in nanoseconds and round down on both sides of zero. Plain division would put -1
    // and 1 both in second 0; here -1 falls in second -1.
    const auto second = [](std::int64_t t) { return t >= 0 ? t / 1000000000 : -((-t + 999999999) / 1000000000); };
    return second(a) == second(b);
}

// A reader that holds the file without sharing the right to rename it (the
// plug-in does for well under a millisecond, a busy machine far longer):
// waiting seconds for it beats the moment without a file that moving the old
// one aside gives.
constexpr std::int64_t kHeldWait = 5000000000;
constexpr int kAsideAttempts = 50;  // about a second

// Puts temp in path's place; temp is gone afterwards either way.
std::string putInPlace(const std::string& temp, const std::string& path) {
    SysError e = fileCalls.replace(temp, path);
    if (!e) return std::string();
    const std::int64_t start = fileCalls.now();
    // Only an error that heldByAnother recognises is worth another try. Any other passes both
    // loops and goes straight to the removal of temp and the throw.
    while (toolsystem::heldByAnother(e) && fileCalls.now() - start < kHeldWait) {
        fileCalls.sleepMs(1);
        if (!(e = fileCalls.replace(temp, path))) return std::string();
    }
    for (int attempt = 0; toolsystem::heldByAnother(e) && attempt < kAsideAttempts; ++attempt) {
        if (attempt) fileCalls.sleepMs(20);
        // A fresh name for each attempt, so that one left from an earlier attempt is not in the
        // way.
        const std::string aside = leftoverName(path, Leftover::Aside);
        if ((e = fileCalls.rename(path, aside))) continue;
        if ((e = fileCalls.rename(temp, path))) {
            // Tries to give the old file its name back before the next attempt, since path names
            // nothing while the old one is aside.
            fileCalls.rename(aside, path);
            continue;
        }
        for (int k = 0; k < kAsideAttempts && fileCalls.remove(aside); ++k) fileCalls.sleepMs(20);
        // The new file is in place by now, so an old one that cannot be deleted gives a note and
        // not an error.
        if (pathInfo(aside, false).kind != FileKind::Missing)
            return say("the old file is still held open; it stays as %1, which the next run deletes", aside);
        return std::string();
    }
    fileCalls.remove(temp);
    throw fileError(toSay("cannot put the new file in place of %1: %2"), path, e);
}

}  // namespace

bool failsEveryFile(const std::exception& e) {
    // Only a FileError carries the system's code. Any other exception, such as the refusal of a
    // folder, gives a null pointer here and counts as the trouble of that one file.
    const auto* fileError = dynamic_cast<const FileError*>(&e);
    return fileError && (toolsystem::diskFull(fileError->error) || toolsystem::readOnlyDisk(fileError->error));
}

std::string reasonText(SysError error) {
    const std::string words = toolsystem::errorText(error);
    if (toolsystem::diskFull(error)) return say("%1; the disk is full: free some space on it", words);
    if (toolsystem::readOnlyDisk(error))
        return say("%1; the file system is mounted read-only: mount it for writing (a card or stick: take off its "
                   "write protection)",
                   words);
    return words;
}

std::string kindText(FileKind kind) {
    switch (kind) {
        case FileKind::Missing: return say("missing");
        case FileKind::Regular: return say("a file");
        case FileKind::Folder: return say("a folder");
        case FileKind::Link: return say("a symbolic link");
        case FileKind::Fifo: return say("a FIFO");
        case FileKind::Device: return say("a device");
        case FileKind::Socket: return say("a socket");
    }
    return say("unknown");
}

FileInfo pathInfo(const std::string& path, bool follow) {
    FileInfo info;
    // A path that names nothing is expected to come back as FileKind::Missing and not as an error:
    // keepCopy and writeBeside rely on that to find a free name or to create a new file.
    if (const SysError e = fileCalls.pathInfo(path, follow, info)) throw fileError(toSay("cannot look at %1: %2"), path, e);
    return info;
}

namespace {

// Opens path for reading into f, refusing at once what is no regular file.
FileInfo openRegularFile(const std::string& path, OpenFile& f) {
    if (const SysError e = fileCalls.openRead(path, f.out())) {
        FileInfo info;
        // Where the system will not open a folder at all, its own reason may mislead, so the path
        // is looked at once more to say plainly that it is a folder. If that look fails too, the
        // first error is the one reported.
        if (!fileCalls.pathInfo(path, true, info) && info.kind == FileKind::Folder) throw folderError(path);
        throw fileError(toSay("cannot open %1: %2"), path, e);
    }
    FileInfo info;
    // Asks the open handle and not the path, so the answer is about the very file that will be
    // read, even if the path is given to another file meanwhile.
    if (const SysError e = fileCalls.handleInfo(f.get(), info)) throw fileError(toSay("cannot read %1: %2"), path, e);
    if (info.kind == FileKind::Folder) throw folderError(path);
    if (info.kind != FileKind::Regular)
        throw std::runtime_error(say("%1 is %2, not a regular file: not read", path, kindText(info.kind)));
    return info;
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path, const ReadLimit& limit) {
    OpenFile f;
    const FileInfo info = openRegularFile(path, f);
    return readHandle(f.get(), path, limit, info.size);
}

InputFile::InputFile(const std::string& path) : name_(path == "-" ? say("standard input") : path) {
    if (path == "-") {
        // owned_ stays false, so the destructor leaves standard input open for the rest of the
        // run.
        handle_ = toolsystem::standardInput();
        return;
    }
    OpenFile f;
    openRegularFile(path, f);
    // Takes the handle out of f and leaves kNoHandle there, so f does not close it at the end of
    // the constructor. If openRegularFile throws instead, f still holds the handle and closes it.
    std::swap(handle_, f.out());
    owned_ = true;
}

InputFile::~InputFile() {
    if (owned_) fileCalls.close(handle_);
}

std::size_t InputFile::read(std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    if (const SysError e = fileCalls.read(handle_, buffer, size, got)) throw fileError(toSay("cannot read %1: %2"), name_, e);
    return got;
}

std::vector<std::uint8_t> readInput(const std::string& path, const ReadLimit& limit) {
    if (path != "-") return readFileBytes(path, limit);
    // With a size hint of 0, readHandle goes on until a read gives nothing. A pipe may hand over a
    // few bytes at a time, so a short read there does not mean the end.
    return readHandle(toolsystem::standardInput(), say("standard input"), limit, 0);
}

bool outputClosed() { return toolsystem::outputClosedError(); }

void flushStandardOutput() {
    // fflush can succeed although an earlier write failed, so the stream's error flag is tested as
    // well.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    if (outputClosed()) throw OutputClosed{};
    throw std::runtime_error(say("cannot write standard output: %1", std::strerror(errno)));
}

void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (path != "-") return writeFileAtomically(path, bytes);
    // The result of fwrite need not be looked at: a failed write sets the stream's error flag,
    // which flushStandardOutput tests.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    flushStandardOutput();
}

void writeOutput(const std::string& path, const std::string& text) {
    writeOutput(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

PathKind pathKind(const std::string& path) {
    FileInfo info;
    // Unlike pathInfo this does not throw: a path that cannot be looked at counts as missing.
    // Links are followed, and whatever exists and is no folder, a device included, counts as a
    // file.
    if (fileCalls.pathInfo(path, true, info) || info.kind == FileKind::Missing) return PathKind::Missing;
    return info.kind == FileKind::Folder ? PathKind::Folder : PathKind::File;
}

bool sameFile(const std::string& a, const std::string& b) {
    const auto identify = [](const std::string& path, FileInfo& info) {
        if (path == "-") return fileCalls.handleInfo(toolsystem::standardInput(), info) == 0;
        return fileCalls.pathInfo(path, true, info) == 0 && info.kind != FileKind::Missing;
    };
    FileInfo x, y;
    if (!identify(a, x) || !identify(b, y)) return false;
    static const std::uint8_t kNone[16] = {};
    // An id of zeros only matches nothing, not even itself. A volume of 0 is taken as unknown and
    // does not stand in the way: with equal ids, volumes 7 and 0 match, 7 and 8 do not.
    return std::memcmp(x.id, y.id, sizeof x.id) == 0 && std::memcmp(x.id, kNone, sizeof kNone) != 0 &&
           (x.volume == y.volume || x.volume == 0 || y.volume == 0);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // An empty dir gives the bare name; adding a separator would turn a relative name into one at
    // the root. A "/" at the end is accepted whatever the system's own separator is.
    if (dir.empty() || dir.back() == '/' || dir.back() == toolsystem::kPathSeparator) return dir + name;
    return dir + toolsystem::kPathSeparator + name;
}

namespace {
std::size_t lastSeparator(const std::string& path) {
    const std::size_t slash = path.find_last_of(toolsystem::kPathSeparator == '/' ? "/" : "/\\");
    return slash;
}
}  // namespace

std::string parentOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    if (slash == std::string::npos) return ".";
    // A separator at the very start is kept, so "/a" gives "/" and not an empty string, while
    // "a/b" gives "a".
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The new bytes for path in a file beside it, closed, flushed unless the
// caller flushes them with others; gives its name. path is left as it was
// when this throws.
std::string writeBeside(const std::string& path, const std::vector<std::uint8_t>& bytes, const ReplaceRules& rules, bool flush) {
    // The file in place, where the caller has not looked at it already.
    const FileInfo target = rules.inPlace ? *rules.inPlace : pathInfo(path, false);
    if (target.kind == FileKind::Folder) throw folderError(path);
    // The look above does not follow links, so a link to a regular file is refused as well: a
    // rename acts on the link itself, not on the file it leads to.
    if (target.kind != FileKind::Missing && target.kind != FileKind::Regular)
        throw std::runtime_error(say("%1 is %2, not a regular file: nothing written", path, kindText(target.kind)));
    std::string temp;
    OpenFile f;
    for (int attempt = 0;; ++attempt) {
        temp = leftoverName(path, Leftover::Temp);
        const SysError e = fileCalls.createNew(temp, f.out());
        if (!e) break;
        // A name some other run drew as well: draw again.
        if (!toolsystem::alreadyExists(e) || attempt == 3) throw fileError(toSay("cannot write %1: %2"), path, e);
    }
    const auto fail = [&](SysError e) {
        // Closes before deleting, as some systems do not delete an open file. After a failed close
        // the handle is already gone, hence the test. The error of the removal is dropped so that
        // the first cause is the one reported.
        if (f.get() != toolsystem::kNoHandle) f.close();
        fileCalls.remove(temp);
        return fileError(toSay("cannot write %1: %2"), path, e);
    };
    // An empty vector may have a null data pointer, so nothing is written for it and the new file
    // simply stays empty.
    if (const SysError e = bytes.empty() ? 0 : fileCalls.write(f.get(), bytes.data(), bytes.size())) throw fail(e);
    // Comes after the write, because writing dates the file anew and would undo a time set
    // earlier.
    if (rules.inPlace) {
        if (const SysError e = fileCalls.copyAccess(f.get(), *rules.inPlace)) throw fail(e);
        FileInfo now;
        if (const SysError e = fileCalls.handleInfo(f.get(), now)) throw fail(e);
        if (sameSecond(now.writeTime, rules.inPlace->writeTime)) {
            const std::int64_t t = fileCalls.now();
            // Sleeps just past the start of the next second. At 250000000 ns into a second, 750
            // whole milliseconds remain and the added 1 makes 751; without it, the division could
            // round down to a wake-up just short of the new second.
            fileCalls.sleepMs(static_cast<unsigned>((1000000000 - t % 1000000000) / 1000000 + 1));
            if (const SysError e = fileCalls.setWriteTime(f.get(), fileCalls.now())) throw fail(e);
        }
    }
    // The flush has to follow the last change to the file and come before the rename, or a power
    // cut could leave path naming a file whose bytes never reached the disk.
    if (const SysError e = flush ? fileCalls.flush(f.get()) : 0) throw fail(e);
    // A close can still report a write that failed late, so it is checked before the file may
    // replace the old one.
    if (const SysError e = f.close()) throw fail(e);
    return temp;
}

std::string folderFlushError(const std::string& path, SysError e) {
    return say("cannot flush the folder of %1: %2; the new file is in place but may not survive a power cut", path, reasonText(e));
}

}  // namespace

std::string replaceDurably(const std::string& path, const std::vector<std::uint8_t>& bytes, const ReplaceRules& rules) {
    const std::string note = putInPlace(writeBeside(path, bytes, rules, true), path);
    // A throw from here comes after the replace: path already holds the new bytes, unlike after a
    // throw from the line above, so a caller cannot take an exception to mean that nothing
    // changed.
    if (const SysError e = fileCalls.flushFolder(parentOf(path))) throw FileError(folderFlushError(path, e), e);
    return note;
}

ReplaceBatch::~ReplaceBatch() {
    // commit empties the list, so only files that were staged and never committed are deleted
    // here.
    for (const Staged& s : staged_) fileCalls.remove(s.temp);
}

void ReplaceBatch::stage(const std::string& path, const std::vector<std::uint8_t>& bytes, const ReplaceRules& rules) {
    // Where whole volumes can be flushed, the new file is left unflushed for commit to deal with.
    // If writeBeside throws, nothing is added to the list and the files staged before stay as they
    // are.
    staged_.push_back({writeBeside(path, bytes, rules, !toolsystem::kFlushesVolume), path});
}

std::vector<ReplaceBatch::Done> ReplaceBatch::commit() {
    std::vector<Done> done;
    std::vector<std::string> folders;
    for (const Staged& s : staged_) {
        const std::string folder = parentOf(s.path);
        // Each folder is listed once, however many files lie in it, so it is flushed once per
        // round.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // Every new file durable before any replaces its old one: one flush of
    // each file system they lie on (a second of the same one finds nothing to do).
    SysError flushed = 0;
    if (toolsystem::kFlushesVolume)
        for (const std::string& folder : folders)
            if (!flushed) flushed = fileCalls.flushVolume(folder);
    for (const Staged& s : staged_) {
        Done d{s.path, {}, {}};
        if (flushed) {
            fileCalls.remove(s.temp);
            d.error = fileError(toSay("cannot flush the new bytes of %1: %2"), s.path, flushed).what();
        } else {
            try {
                d.note = putInPlace(s.temp, s.path);
            } catch (const std::exception& e) {
                // Caught for each file, so one that cannot be replaced does not keep the others
                // from their turn.
                d.error = e.what();
            }
        }
        done.push_back(std::move(d));
    }
    // The temporary files have been renamed or dealt with by now; without this the destructor
    // would try to delete them again.
    staged_.clear();
    if (flushed) return done;
    for (const std::string& folder : folders) {
        // This second round makes the renames themselves durable; the first covered only the
        // contents.
        const SysError e = toolsystem::kFlushesVolume ? fileCalls.flushVolume(folder) : fileCalls.flushFolder(folder);
        if (!e) continue;
        for (Done& d : done)
            if (d.error.empty() && parentOf(d.path) == folder) d.error = folderFlushError(d.path, e);
    }
    return done;
}

// Drops the note that replaceDurably may give about an old file left aside.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) { replaceDurably(path, bytes); }

void writeFileAtomically(const std::string& path, const std::string& text) {
    writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string keepCopy(const std::function<std::string(const std::string& tag)>& pathFor,
                     const std::vector<std::uint8_t>& bytes) {
    const std::string stamp = timeTag(fileCalls.now() / 1000000000);
    for (int n = 1;; ++n) {
        const std::string path = pathFor(n == 1 ? stamp : stamp + "-" + std::to_string(n));
        // Links are not followed, so a link that leads nowhere still counts as a name in use.
        // pathFor is called again for each number until a name is free.
        if (pathInfo(path, false).kind != FileKind::Missing) continue;
        replaceDurably(path, bytes);
        return path;
    }
}

std::string timeTag(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    return stamp;
}

namespace {

// The folder and all below it, each folder flushed once its entries are gone
// and before it goes; its parent's flush is the caller's.
void removeFolderAndBelow(const std::string& folder) {
    // The listing is complete before the first removal, so deleting entries does not disturb the
    // walk. The first failure throws and leaves the rest where it is.
    for (const toolsystem::FolderEntry& e : listDirectory(folder)) {
        const std::string path = joinPath(folder, e.name);
        if (e.directory) {
            removeFolderAndBelow(path);
        } else if (const SysError err = fileCalls.remove(path)) {
            throw fileError(toSay("cannot remove %1: %2"), path, err);
        }
    }
    if (const SysError e = fileCalls.flushFolder(folder)) throw fileError(toSay("cannot flush %1: %2"), folder, e);
    if (const SysError e = fileCalls.removeFolder(folder)) throw fileError(toSay("cannot remove %1: %2"), folder, e);
}

}  // namespace

void removeTree(const std::string& folder) {
    removeFolderAndBelow(folder);
    // The recursion flushes each folder after its subfolders are gone, so the parent of the
    // topmost one is all that remains.
    if (const SysError e = fileCalls.flushFolder(parentOf(folder))) throw fileError(toSay("cannot flush the folder of %1: %2"), folder, e);
}

void ensureFolder(const std::string& path) {
    // Makes first and looks only on failure: a look beforehand could be out of date by the time
    // the folder is made. As pathKind follows links, a link to a folder will do.
    if (const SysError e = fileCalls.makeFolder(path)) {
        if (pathKind(path) == PathKind::Folder) return;
        throw fileError(toSay("cannot make %1: %2"), path, e);
    }
    if (const SysError e = fileCalls.flushFolder(parentOf(path))) throw fileError(toSay("cannot flush the folder of %1: %2"), path, e);
}

// Drops whatever error comes back, not just the one for a missing file, so a caller cannot learn
// from this whether the file is gone.
void removeFile(const std::string& path) { fileCalls.remove(path); }

std::vector<toolsystem::FolderEntry> listDirectory(const std::string& path) {
    std::vector<toolsystem::FolderEntry> entries;
    if (const SysError e = fileCalls.listFolder(path, entries)) throw fileError(toSay("cannot list %1: %2"), path, e);
    // Systems list in no fixed order; sorting makes runs repeatable, and with them the choice
    // entryNamedIn makes among names that differ only in case.
    std::sort(entries.begin(), entries.end(), [](const toolsystem::FolderEntry& a, const toolsystem::FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::optional<std::string> entryNamed(const std::string& dir, const std::string& name, bool folder) {
    return entryNamedIn(listDirectory(dir), name, folder);
}

std::optional<std::string> entryNamedIn(const std::vector<toolsystem::FolderEntry>& entries, const std::string& name, bool folder) {
    std::optional<std::string> found;
    for (const toolsystem::FolderEntry& e : entries) {
        if (e.directory != folder || !sameName(e.name, name)) continue;
        // An exact match wins wherever it stands; otherwise the first in the list is taken. With
        // DATA and Data listed, "Data" gives Data and "data" gives DATA.
        if (e.name == name) return e.name;
        if (!found) found = e.name;
    }
    return found;
}

std::optional<std::string> subdirectoryNamed(const std::string& dir, const std::string& name) {
    return entryNamed(dir, name, true);
}

}  // namespace toolcommon
