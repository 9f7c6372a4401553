// What every tool does with its command line and its end: the arguments as
// UTF-8, an error as one line on standard error with exit status 2, and a
// quiet end when the reader of its output has gone (a pipe into head).
#pragma once

#include "tools/common/messages.h"
#include "tools/common/tool_files.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include "tools/common/win_unicode.h"
#endif

namespace toolcommon {

// A bad command line: its line points to the tool's --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the tool's work and turns whatever it throws into that one line.
template <class Run>
int runTool(const char* name, Run&& run) {
    try {
        const int status = run();
        // What is left in the buffer goes now, where a closed pipe still shows;
        // output lost otherwise is an error, never a quiet success.
        flushStandardOutput();
        return status;
    } catch (const OutputClosed&) {
        return toolsystem::closedOutputStatus();
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, say("%1 (see %2 --help)", e.what(), name).c_str());
        return 2;
    } catch (const std::bad_alloc&) {
        // Where the work knows what the memory was for, it says so; this is
        // the last word for an allocation that no part of it expected to fail.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, say("out of memory").c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 2;
    }
}

// A tool's main: run gets the arguments after the program's name as UTF-8,
// on Windows from the wide command line, whatever the ANSI code page, with
// standard output and error as raw bytes and a console showing UTF-8; the
// run speaks the language --lang or the environment names.
template <class Run>
int runTool(const char* name, int argc, char** argv, Run&& run) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    setUpConsole();
#endif
    return runTool(name, [&] {
#ifdef _WIN32
        const std::vector<std::string> args = commandLineArguments();
#else
        const std::vector<std::string> args(argv + 1, argv + argc);
#endif
        chooseLanguage(args);
        return run(args);
    });
}

}  // namespace toolcommon
