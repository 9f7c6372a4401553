#include "tools/statfile/stat_install.h"

#include "daystat/day_stat_file.h"
#include "tools/common/ascii_case.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
#include "tools/common/win_unicode.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace statfile {

namespace {

using toolcommon::joinPath;

// dir/name as the tree spells it, whatever the case of name; as given where
// neither it nor dir exists yet.
std::string spelled(const std::string& dir, const std::string& name) {
    if (toolcommon::pathKind(dir) == toolcommon::PathKind::Folder)
        if (const auto found = toolcommon::subdirectoryNamed(dir, name)) return joinPath(dir, *found);
    return joinPath(dir, name);
}

// The folder, made when missing.
void makeWhenMissing(const std::string& path) {
    if (toolcommon::pathKind(path) == toolcommon::PathKind::Missing && !toolcommon::makeFolder(path))
        throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
}

// dir/name, made when missing.
std::string subdirectory(const std::string& dir, const std::string& name) {
    const std::string path = spelled(dir, name);
    makeWhenMissing(path);
    return path;
}

void pause() {
#ifdef _WIN32
    Sleep(20);
#else
    usleep(20000);
#endif
}

constexpr int kAttempts = 50;  // about a second

#ifdef _WIN32
// A call holds the file for well under a millisecond, but a busy machine can
// keep a reader from running, file in hand, for far longer; waiting seconds
// for it beats the moment without a file that moving the old one aside gives.
constexpr unsigned kReplaceWaitMs = 5000;

bool heldByAReader(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The last-write time, in 100 ns units; 0 when there is no such file.
std::uint64_t writeTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(toolcommon::wideOf(path).c_str(), GetFileExInfoStandard, &a)) return 0;
    return (static_cast<std::uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
}

void setWriteTime(const std::string& path, std::uint64_t t) {
    HANDLE h = CreateFileW(toolcommon::wideOf(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    FILETIME f{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    SetFileTime(h, nullptr, nullptr, &f);
    CloseHandle(h);
}

constexpr std::uint64_t kSecond = 10000000;
#else
std::uint64_t writeTime(const std::string& path) {
    struct stat s;
    if (stat(path.c_str(), &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.st_mtim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(s.st_mtim.tv_nsec);
}

void setWriteTime(const std::string& path, std::uint64_t t) {
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(t / 1000000000u), static_cast<long>(t % 1000000000u)}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

constexpr std::uint64_t kSecond = 1000000000;
#endif

// The plug-in takes a file whose path and last-write second are those of the
// file it holds for the same bytes. A new file written within the old one's
// second would go unseen: it is dated one second after.
void dateAfter(const std::string& fresh, const std::string& old) {
    const std::uint64_t before = writeTime(old), now = writeTime(fresh);
    if (before && now / kSecond <= before / kSecond) setWriteTime(fresh, (before / kSecond + 1) * kSecond);
}

// Puts fresh in target's place; fresh is gone afterwards either way.
void replaceLive(const std::string& fresh, const std::string& target, std::string& note) {
#ifdef _WIN32
    const std::string aside = target + "." + std::to_string(toolcommon::processId()) + ".old";
    // The rename over the old file is one step; it is refused while a call
    // holds the old file, which a call does for a moment: try again a while
    // before moving the old file aside, which leaves a moment without a file.
    const std::wstring wideFresh = toolcommon::wideOf(fresh), wideTarget = toolcommon::wideOf(target),
                       wideAside = toolcommon::wideOf(aside);
    DWORD error = 0;
    const ULONGLONG start = GetTickCount64();
    do {
        if (MoveFileExW(wideFresh.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        error = GetLastError();
        if (!heldByAReader(error)) break;
        Sleep(1);
    } while (GetTickCount64() - start < kReplaceWaitMs);
    for (int attempt = 0; heldByAReader(error) && attempt < kAttempts; ++attempt) {
        if (attempt) pause();
        if (!MoveFileExW(wideTarget.c_str(), wideAside.c_str(), 0)) {
            error = GetLastError();
            continue;
        }
        if (!MoveFileExW(wideFresh.c_str(), wideTarget.c_str(), 0)) {
            error = GetLastError();
            MoveFileExW(wideAside.c_str(), wideTarget.c_str(), 0);
            continue;
        }
        for (int k = 0; k < kAttempts && !DeleteFileW(wideAside.c_str()); ++k) pause();
        if (GetFileAttributesW(wideAside.c_str()) != INVALID_FILE_ATTRIBUTES)
            note = "the old file is still held open; it stays as " + aside + ", to be deleted later";
        return;
    }
    DeleteFileW(wideFresh.c_str());
    throw std::runtime_error("cannot put the new file in place of " + target + ": " + toolcommon::systemMessage(error) +
                             "; the old file is left as it was");
#else
    (void)note;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt) pause();
        if (std::rename(fresh.c_str(), target.c_str()) == 0) return;
        if (errno != EBUSY && errno != ETXTBSY) break;
    }
    const int error = errno;
    std::remove(fresh.c_str());
    throw std::runtime_error("cannot put the new file in place of " + target + ": " + std::strerror(error) +
                             "; the old file is left as it was");
#endif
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
            if (toolcommon::pathKind(folder) == toolcommon::PathKind::Missing && !toolcommon::makeFolder(folder))
                throw std::runtime_error("cannot make " + folder + ": " + std::strerror(errno) + "; nothing installed");
            return joinPath(subdirectory(subdirectory(folder, at.directory), data::kStatFolder),
                            toolcommon::statFileName(at.fileCode));
        },
        bytes);
}

}  // namespace

const char* const kKeptFolder = "statfile-replaced";

InstallResult installStatFile(const std::string& root, const std::string& code, bool index,
                              const std::vector<std::uint8_t>& bytes, bool force) {
    if (!toolcommon::isCodeText(code)) throw std::runtime_error("\"" + code + "\" is no code: a code is letters and digits");
    const auto at = toolcommon::locateStatFile(code, index);
    if (!at) {
        const auto other = toolcommon::locateStatFile(code, !index);
        const std::string hint = other ? toolcommon::otherKindHint(code, index, *other) : std::string();
        throw std::runtime_error("the code \"" + code + "\" belongs to no market" + (index ? " as an index" : "") + hint +
                                 ": the plug-in would never read it");
    }
    const auto data = toolcommon::subdirectoryNamed(root, "data");
    if (!data) {
        const std::size_t slash = root.find_last_of("/\\");
        if (toolcommon::sameName(slash == std::string::npos ? root : root.substr(slash + 1), "data"))
            throw std::runtime_error(root + " is the data tree itself: give the folder above it, the host's own, as --root");
        throw std::runtime_error(root + " holds no data directory: give the host's own folder as --root");
    }
    const std::string dataDir = joinPath(root, *data);

    InstallResult r;
    const std::string marketDir = spelled(dataDir, at->directory);
    const std::string statDir = spelled(marketDir, data::kStatFolder);
    const std::string target = joinPath(statDir, toolcommon::statFileName(at->fileCode));
    r.target = relativeTo(root, target);
    std::optional<std::vector<std::uint8_t>> old;
    const toolcommon::PathKind kind = toolcommon::pathKind(target);
    if (kind == toolcommon::PathKind::Folder) throw std::runtime_error(r.target + " is a folder, not a file: nothing installed");
    if (kind == toolcommon::PathKind::File) old = toolcommon::readFileBytes(target);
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
        if (r.judgement.refused() || r.judgement.rewrittenDays) r.kept = keepReplaced(root, *at, r.old);
    }
    makeWhenMissing(marketDir);
    makeWhenMissing(statDir);
    const std::string fresh = target + "." + std::to_string(toolcommon::processId()) + ".new";
    try {
        toolcommon::writeFileAtomically(fresh, bytes);
    } catch (const std::exception& e) {
        toolcommon::removeFile(fresh);
        throw std::runtime_error(std::string(e.what()) + "; the old file is left as it was");
    }
    if (r.replaced) dateAfter(fresh, target);
    replaceLive(fresh, target, r.note);
    return r;
}

}  // namespace statfile
