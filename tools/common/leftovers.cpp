#include "tools/common/leftovers.h"

#include "tools/common/messages.h"
#include "tools/common/tool_files.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace toolcommon {

using toolsystem::fileCalls;
using toolsystem::FileKind;

const char* const kLockFileName = "statfile.lock";

namespace {

bool allOf(const std::string& text, const char* chars) {
    return !text.empty() && text.find_first_not_of(chars) == std::string::npos;
}

const char kHex[] = "0123456789abcdef";

// "NAME.TAG.END": NAME and TAG where name ends so, TAG all of chars.
bool split(const std::string& name, const std::string& end, const char* chars, std::string& base, std::size_t length = 0) {
    if (name.size() <= end.size() + 2 || name.compare(name.size() - end.size(), end.size(), end) != 0) return false;
    const std::string rest = name.substr(0, name.size() - end.size());
    const std::size_t dot = rest.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || !allOf(rest.substr(dot + 1), chars)) return false;
    if (length && rest.size() - dot - 1 != length) return false;
    base = rest.substr(0, dot);
    return true;
}

}  // namespace

std::string leftoverName(const std::string& path, Leftover kind) {
    unsigned char random[8];
    if (const toolsystem::SysError e = fileCalls.randomBytes(random, sizeof random))
        throw std::runtime_error(say("cannot draw a random name beside %1: %2", path, toolsystem::errorText(e)));
    std::string tag;
    for (unsigned char c : random) {
        tag += kHex[c >> 4];
        tag += kHex[c & 15];
    }
    return path + "." + tag + (kind == Leftover::Aside ? ".aside" : ".tmp");
}

LeftoverName leftoverOf(const std::string& name) {
    LeftoverName l;
    std::string base;
    if (name == kLockFileName) {
        l.kind = Leftover::Lock;
    } else if (split(name, ".tmp", kHex, base, 16)) {
        l = {Leftover::Temp, base};
    } else if (split(name, ".aside", kHex, base, 16)) {
        l = {Leftover::Aside, base};
    } else if (split(name, ".partial", "0123456789", base) || split(name, ".new", "0123456789", base)) {
        // NAME.PID.new.PID.partial is a temporary file of NAME.PID.new, itself one of NAME.
        std::string inner;
        l = {Leftover::Temp, split(base, ".new", "0123456789", inner) ? inner : base};
    } else if (split(name, ".old", "0123456789", base)) {
        l = {Leftover::Aside, base};
    }
    return l;
}

std::vector<std::string> recoverFolder(const std::string& folder, const std::string& base) {
    std::vector<std::string> done;
    // The asides of each file, the newest first: the one a cut-short run
    // moved away last is the file that was in place.
    std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> asides;
    for (const toolsystem::FolderEntry& e : listDirectory(folder)) {
        if (e.directory) continue;
        const LeftoverName l = leftoverOf(e.name);
        if (l.kind == Leftover::None || l.kind == Leftover::Lock || (!base.empty() && l.base != base)) continue;
        const std::string path = joinPath(folder, e.name);
        if (l.kind == Leftover::Temp) {
            if (!fileCalls.remove(path)) done.push_back(say("deleted %1, new bytes of a run that did not finish", path));
            continue;
        }
        const toolsystem::FileInfo info = pathInfo(path, false);
        asides[l.base].push_back({-info.writeTime, path});
    }
    for (auto& [name, list] : asides) {
        std::sort(list.begin(), list.end());
        const std::string target = joinPath(folder, name);
        std::size_t first = 0;
        if (pathInfo(target, false).kind == FileKind::Missing) {
            if (const toolsystem::SysError e = fileCalls.rename(list[0].second, target))
                throw std::runtime_error(say("cannot put %1 back as %2: %3", list[0].second, target, toolsystem::errorText(e)));
            fileCalls.flushFolder(folder);
            done.push_back(say("put back %1, which a run cut short had moved aside as %2", target, list[0].second));
            first = 1;
        }
        for (std::size_t k = first; k < list.size(); ++k)
            if (!fileCalls.remove(list[k].second))
                done.push_back(say("deleted %1, a file replaced by a run that finished", list[k].second));
    }
    return done;
}

}  // namespace toolcommon
