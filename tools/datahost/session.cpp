/*
 * Prepares a run of the tool and words what it prints. openSession finds the program's folder,
 * checks the DLL's file, loads it and composes the line that names it. Paths are kept twice, in
 * UTF-8 for messages and in the ANSI code page for LoadLibraryA, and the helpers convert between
 * the two. The rest reads environment variables, chooses how a path is shown, and writes notes to
 * standard error and fields to standard output.
 */
#include "tools/datahost/session.h"

#include "tools/common/messages.h"
#include "tools/common/plugin_rules.h"
#include "tools/common/tool_files.h"
#include "tools/common/win_unicode.h"
#include "tools/datahost/code_page.h"
#include "tools/datahost/pe_check.h"
#include "tools/system/gbk_text.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace datahost {

namespace {

using toolcommon::say;
using toolcommon::toSay;

std::string fullPath(const std::string& path) {
    const std::wstring wide = toolcommon::wideOf(path, toSay("the DLL's path"));
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, buffer, nullptr);
    // When the buffer is too small, the call returns the size it needs, so n at or above the
    // buffer's length means nothing usable was written; the path then stays as given.
    return n == 0 || n >= MAX_PATH * 4 ? path : toolcommon::utf8Of(buffer);
}

std::string dllVersion(const std::string& path) {
    const std::wstring wide = toolcommon::wideOf(path, toSay("the DLL's path"));
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    std::vector<char> info(size);
    void* fixed = nullptr;
    UINT length = 0;
    // The order matters: a size of 0 ends the test before the empty buffer is used, and fixed is
    // set only when VerQueryValueW succeeds.
    if (size == 0 || !GetFileVersionInfoW(wide.c_str(), 0, size, info.data()) ||
        !VerQueryValueW(info.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return say("(no version resource)");
    const auto* v = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u", static_cast<unsigned>(HIWORD(v->dwFileVersionMS)),
                  static_cast<unsigned>(LOWORD(v->dwFileVersionMS)), static_cast<unsigned>(HIWORD(v->dwFileVersionLS)));
    std::string out = text;
    if (LOWORD(v->dwFileVersionLS)) out += "." + std::to_string(LOWORD(v->dwFileVersionLS));
    return out;
}

// The path for LoadLibraryA, which takes the system's ANSI code page: a name
// the code page cannot spell goes by its short form, which it can.
std::string ansiPathOf(const std::string& utf8) {
    auto ansi = [](const std::wstring& wide, std::string& out) {
        // Emptied on each try, so the short form is not appended to what a failed first try left.
        out.clear();
        return appendInCodePage(wide, CP_ACP, out);
    };
    const std::wstring wide = toolcommon::wideOf(utf8, toSay("the DLL's path"));
    std::string out;
    if (ansi(wide, out)) return out;
    wchar_t shortPath[MAX_PATH * 4];
    const DWORD n = GetShortPathNameW(wide.c_str(), shortPath, MAX_PATH * 4);
    if (n > 0 && n < MAX_PATH * 4 && ansi(std::wstring(shortPath, n), out)) return out;
    throw std::runtime_error(say("cannot load %1: the system's ANSI code page cannot spell its name, as LoadLibraryA needs", utf8));
}

}  // namespace

// Gives UTF-8 text. A variable that is unset, empty or too long for the buffer comes back as empty
// text, so callers cannot tell these apart.
std::string environmentText(const char* name) {
    const std::wstring wideName = toolcommon::wideOf(name);
    wchar_t value[32768];
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value, sizeof value / sizeof value[0]);
    return n == 0 || n >= sizeof value / sizeof value[0] ? std::string() : toolcommon::utf8Of(value);
}

// Shows a path as the user knows it, not as the run sees it: with DATAHOST_TREE at "/data",
// "sh/a.dat" shows as "/data/sh/a.dat", and an empty belowTree as "/data". Without the variable
// the run's own path is shown.
std::string shownDataPath(const std::string& belowTree, const std::string& runPath) {
    const std::string tree = environmentText("DATAHOST_TREE");
    if (tree.empty()) return runPath;
    return belowTree.empty() ? tree : tree + "/" + belowTree;
}

Session openSession(const Options& o) {
    Session s;
    // The plug-in takes its own folder through the ANSI functions; so does its stand-in.
    char exePath[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    // A length equal to the buffer's means that the path was cut, so it counts as a failure too.
    if (length == 0 || length >= MAX_PATH) throw std::runtime_error(say("cannot tell this program's own path"));
    // In the ANSI code page, as the plug-in has it.
    const std::string ansiRunDirectory = toolcommon::setRunDirectory(std::string(exePath, length));
    wchar_t widePath[MAX_PATH * 4];
    const DWORD wideLength = GetModuleFileNameW(nullptr, widePath, MAX_PATH * 4);
    if (wideLength == 0 || wideLength >= MAX_PATH * 4) throw std::runtime_error(say("cannot tell this program's own path"));
    const std::string self = toolcommon::utf8Of(widePath);
    // Without the last backslash: "C:\tools\host.exe" gives "C:\tools", and the DLL's name is
    // added with its own.
    s.runFolder = self.substr(0, self.find_last_of('\\'));

    const std::string dllPath = o.dll.empty() ? s.runFolder + "\\DATA.dll" : fullPath(o.dll);
    // Done before the load, because loading a DLL already runs its code.
    requireWin32Dll(dllPath, toolcommon::readFileBytes(dllPath));
    // LoadLibraryA, as the host loads its plug-ins: the path in the ANSI code page.
    try {
        // The default DLL takes the folder as the ANSI call gave it; only a path from the options
        // needs converting, which can throw.
        s.dll = std::make_unique<hostkit::DataDll>(o.dll.empty() ? ansiRunDirectory + "\\DATA.dll" : ansiPathOf(dllPath));
    } catch (const hostkit::DllLoadError& e) {
        // Named by its UTF-8 path, as every other message names it.
        if (e.missingExport.empty()) throw std::runtime_error(say("cannot load %1 (error %2)", dllPath, e.systemError));
        // The text export's name is in GBK, so it is converted for the message, or shown as it is
        // when that fails; other names need no conversion.
        if (e.missingExport != hostkit::kTextExportName)
            throw std::runtime_error(say("%1 does not export %2", dllPath, e.missingExport));
        throw std::runtime_error(say("%1 does not export the text export (%2)", dllPath,
                                     toolsystem::utf8FromGbk(e.missingExport).value_or(e.missingExport)));
    }
    s.dllLine = "DATA.dll " + dllVersion(dllPath) + "  " + dllPath;
    return s;
}

void note(const std::string& text) {
    // Clears the progress display first, so that the note does not land in the middle of it.
    clearProgress();
    std::fprintf(stderr, "datahost: %s\n", text.c_str());
}

void noteIgnoredColumns(const std::string& path, const std::vector<std::string>& ignored) {
    if (ignored.empty()) return;
    std::string names;
    // The comma goes before each name but the first: "a", then "a, b".
    for (const std::string& n : ignored) names += (names.empty() ? "" : ", ") + n;
    note(toolcommon::sayCount(ignored.size(),
                              "note: %2: column %3 left out (the bars take date or time and word2 to word8; "
                              "--word7 NAME takes word7 from column NAME)",
                              "note: %2: columns %3 left out (the bars take date or time and word2 to word8; "
                              "--word7 NAME takes word7 from column NAME)",
                              shownPath(path), names));
}

std::string shownPath(const std::string& path) { return path == "-" ? toolcommon::say("standard input") : path; }

void warn(const std::string& text) { note(toolcommon::say("warning: %1", text)); }

// Pads the name to 11 places so that the values line up; a longer name is not cut but pushes its
// value to the right.
void printField(const char* name, const std::string& value) { std::printf("%-11s %s\n", name, value.c_str()); }

}  // namespace datahost
