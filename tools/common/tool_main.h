// What every tool does with an error: one line on standard error, exit status 2.
#pragma once

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace toolcommon {

// A bad command line: its line points to the tool's --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the tool's work and turns whatever it throws into that one line.
template <class Run>
int runTool(const char* name, Run&& run) {
    try {
        return run();
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s (see %s --help)\n", name, e.what(), name);
        return 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 2;
    }
}

}  // namespace toolcommon
