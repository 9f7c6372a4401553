/*
 * Turns the command line and system messages from UTF-16 into UTF-8 and names the other way, and
 * switches a console to UTF-8 for the run. Both conversions ask Windows for the length first and
 * convert in a second call. The console's former code page sits in one variable that the exit and
 * break handlers read, so it is stored before either is registered.
 */
#include "tools/common/win_unicode.h"

#include "tools/common/messages.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace toolcommon {

std::wstring wideOf(const std::string& utf8, const char* what) {
    // MultiByteToWideChar fails on a length of 0, which would be reported below as text that is
    // not UTF-8.
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) throw std::runtime_error(say("%1 \"%2\" is not UTF-8 text", say(what), utf8));
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

std::string utf8Of(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The length counts the closing null, as -1 asks: "ab" gives 3 and is cut to 2 below. So 1 is
    // empty text and 0 a failure; both give an empty string.
    if (n <= 1) return std::string();
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], n, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(n) - 1);
    return utf8;
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!wide) throw std::runtime_error(say("cannot read the command line"));
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8Of(wide.get()[i]));
    return args;
}

namespace {

UINT consoleCodePage = 0;

void restoreConsole() {
    if (consoleCodePage) SetConsoleOutputCP(consoleCodePage);
}

BOOL WINAPI restoreOnBreak(DWORD) {
    restoreConsole();
    // FALSE hands the event on to the next handler, by default the one that ends the process.
    return FALSE;
}

}  // namespace

bool isConsole(unsigned long which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void setUpConsole() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Output into a pipe or file needs no code page, but by now it is set to raw bytes.
    if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return;
    const UINT own = GetConsoleOutputCP();
    if (own == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    // The console outlives the tool (cmd.exe's window): give it its code page back.
    consoleCodePage = own;
    std::atexit(restoreConsole);
    SetConsoleCtrlHandler(restoreOnBreak, TRUE);
}

std::string systemMessage(unsigned long error) {
    wchar_t text[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                   sizeof text / sizeof text[0], nullptr);
    std::string out = n ? utf8Of(std::wstring(text, n).c_str()) : std::string();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' ')) out.pop_back();
    // A code the system has no text for still gives its number, such as "error 12345".
    return out.empty() ? say("error %1", error) : out;
}

}  // namespace toolcommon
