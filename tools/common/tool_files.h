// Whole-file reads and durable writes for the tools, through the seam of
// tools/system. Errors are std::runtime_error whose text names the file and
// the reason, ready to be shown as one line. Paths are UTF-8.
#pragma once

#include "tools/system/file_calls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace toolcommon {

// An error of the system's on a file: the text names the file and the reason
// (reasonText), error is the system's code, so that a batch can tell a cause that every
// file shares (a full disk) from one of this file alone.
struct FileError : std::runtime_error {
    FileError(const std::string& text, toolsystem::SysError code) : std::runtime_error(text), error(code) {}
    toolsystem::SysError error;
};

// Whether e is a file's error that the disk rather than the file is at
// fault for (full, read-only), so that every file after it would meet it alike.
bool failsEveryFile(const std::exception& e);

// The system's words for error and, where the disk rather than the file is
// at fault (toolsystem::diskFull, readOnlyDisk), what it is and its fix:
// "No space left on device; the disk is full: free some space on it".
std::string reasonText(toolsystem::SysError error);

// How much a read may take, and what the bound is, for its message.
struct ReadLimit {
    std::uint64_t bytes;
    const char* what;  // marked with toSay: "the most a statistics file the plug-in can use holds"
};
constexpr ReadLimit kNoReadLimit = {UINT64_MAX, ""};

// The bytes of a regular file: a folder, a FIFO, a device (through a link
// or not) is refused at once, as is a file larger than the limit.
std::vector<std::uint8_t> readFileBytes(const std::string& path, const ReadLimit& limit = kNoReadLimit);

// What a durable replace keeps of the file it replaces.
struct ReplaceRules {
    // The file in place: the new one takes its mode, owner and group (as far
    // as the run may give them), and a last-write second other than its, as
    // the plug-in's cache needs to see the change: where the two would share
    // a second, the replace waits for the next one rather than date the new
    // file ahead of the clock.
    const toolsystem::FileInfo* inPlace = nullptr;
};

// Puts bytes at path so that path holds its old content or all of the new,
// and the new survives a power cut once this returns: the bytes go to a new
// file beside path under a random name, made exclusively, flushed, renamed
// over path, and the folder flushed. Where a reader holds the file in place
// and does not let it be renamed over (Windows), it retries for seconds, then
// moves the old file aside, puts the new one in and deletes the old one; an
// interruption in between leaves the old file aside, which recoverFolder puts
// back. Gives a note for the user, or empty.
std::string replaceDurably(const std::string& path, const std::vector<std::uint8_t>& bytes, const ReplaceRules& rules = {});
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Durable replaces of many files, made as one: each file's new bytes are
// written beside it as they come, then all flushed together (once for the
// file system where the system can flush one at once, toolsystem::
// kFlushesVolume; else each file as it is written), renamed into place one by
// one as replaceDurably renames, and their folders flushed (the file system,
// once more). Until commit nothing in place changes; what was staged and not
// committed is deleted, and what a run cut short leaves recoverFolder deletes.
class ReplaceBatch {
public:
    ReplaceBatch() = default;
    ~ReplaceBatch();
    ReplaceBatch(const ReplaceBatch&) = delete;
    ReplaceBatch& operator=(const ReplaceBatch&) = delete;

    // Throws, as replaceDurably does, when the new bytes cannot be written:
    // path is then left as it was.
    void stage(const std::string& path, const std::vector<std::uint8_t>& bytes, const ReplaceRules& rules = {});

    struct Done {
        std::string path;
        std::string note;   // as replaceDurably gives one
        std::string error;  // why the file is not in place, or not surely durable; empty when it is
    };
    // What became of each file staged, in the order staged.
    std::vector<Done> commit();

private:
    struct Staged {
        std::string temp, path;
    };
    std::vector<Staged> staged_;
};
void writeFileAtomically(const std::string& path, const std::string& text);

// The same, where the user names the file: "-" is standard input or output.
// Standard output closed by its reader (a pipe into head) throws OutputClosed,
// which the tool's entry turns into a quiet end.
std::vector<std::uint8_t> readInput(const std::string& path, const ReadLimit& limit = kNoReadLimit);
void writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeOutput(const std::string& path, const std::string& text);

// A file the user names, read a piece at a time, so that a tool holds no more
// of it than it needs: "-" is standard input.
class InputFile {
public:
    // A named file must be a regular one, as for readFileBytes.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    // Up to size bytes into buffer; 0 at the end. A read that fails throws.
    std::size_t read(std::uint8_t* buffer, std::size_t size);
    // The path, or "standard input" for "-", as messages name it.
    const std::string& name() const { return name_; }

private:
    toolsystem::Handle handle_ = toolsystem::kNoHandle;
    bool owned_ = false;
    std::string name_;
};

// Thrown for output that nobody reads any more; not a std::exception, so that
// no handler of errors takes it for one.
struct OutputClosed {};
// Whether standard output failed because its reader closed it.
bool outputClosed();
// Flushes standard output; what it could not take, now or in an earlier
// write, throws OutputClosed for a reader that has gone, else the error.
void flushStandardOutput();

enum class PathKind { Missing, File, Folder };
PathKind pathKind(const std::string& path);
// What the path names, a link itself unless follow; throws when the system
// cannot tell.
toolsystem::FileInfo pathInfo(const std::string& path, bool follow);
// "a FIFO", "a device", "a symbolic link", ..., in the run's language.
std::string kindText(toolsystem::FileKind kind);

// Whether the two paths name one file, however they are spelt (links, case,
// "." and ".."); "-" is standard input. False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// dir and name joined with toolsystem::kPathSeparator.
std::string joinPath(const std::string& dir, const std::string& name);
// The folder that holds path: "." for a bare name.
std::string parentOf(const std::string& path);
// The last part of path.
std::string leafOf(const std::string& path);

// Keeps bytes that a tool is about to replace, at pathFor(TAG): TAG the local
// time to the second, 20241225-093000, then 20241225-093000-2 and so on, the
// first whose path names nothing yet (pathFor makes the folders it needs).
// The copy is durable when this returns. Gives that path.
std::string keepCopy(const std::function<std::string(const std::string& tag)>& pathFor,
                     const std::vector<std::uint8_t>& bytes);
// The local time of seconds since 1970-01-01 UTC as such a TAG: 20241225-093000.
std::string timeTag(std::int64_t seconds);

// Removes folder and everything below it, durably: each folder flushed once
// its entries are gone, the one that held folder last. Throws naming what
// could not be removed; what is left then is removed by running it again.
void removeTree(const std::string& folder);

// Makes the folder, durably, unless it is one already (another run may have
// made it a moment ago); throws when it cannot.
void ensureFolder(const std::string& path);
// Deletes the file, quietly whether or not it was there.
void removeFile(const std::string& path);

// The entries of a directory but "." and "..", sorted by name.
std::vector<toolsystem::FolderEntry> listDirectory(const std::string& path);

// The entry of dir named name in any ASCII case, as Windows matches names,
// spelt as dir spells it (the exact spelling first); nothing when there is
// none. folder: a subdirectory, else anything but one.
std::optional<std::string> entryNamed(const std::string& dir, const std::string& name, bool folder);
// The same among entries listed before.
std::optional<std::string> entryNamedIn(const std::vector<toolsystem::FolderEntry>& entries, const std::string& name, bool folder);
std::optional<std::string> subdirectoryNamed(const std::string& dir, const std::string& name);

}  // namespace toolcommon
