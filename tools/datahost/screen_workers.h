// The screen spread over processes (Windows only): this process takes the
// first share of the targets and starts copies of this program, with the
// same command line, for the others; each copy loads the DLL itself and
// hands back its rows, which this process puts in target order. Under Wine
// the calls of one process take turns on its client's lock around every
// round trip to the server, so threads barely help where processes do; on
// Windows processes serve as well.
#pragma once

#include "hostkit/dll_client.h"
#include "tools/datahost/host_calls.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

namespace datahost {

// How many processes the screen of this many targets runs on: DATAHOST_SCREEN
// a number, else one for each of the machine's processors up to 4 (where the
// Wine server saturates), with at least 200 targets each.
std::size_t screenProcesses(std::size_t targets);

// The rows of every target, the calls made by processes processes;
// whileStarting runs in this process as the others start, before its calls.
std::vector<ScreenRow> screenInProcesses(const hostkit::DataDll& dll, const std::vector<ScreenTarget>& targets,
                                         const ScreenRequest& request, std::size_t processes,
                                         const std::function<void()>& whileStarting,
                                         const std::function<void(std::size_t)>& progress);

// A copy started by screenInProcesses: its targets come on standard input
// and its rows go to standard output. runScreenWorker makes its calls; the
// exit status.
bool isScreenWorker();
int runScreenWorker(const hostkit::DataDll& dll, const ScreenRequest& request);

// A worker that ended without a word (it crashed, and said so on standard error).
struct WorkerEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace datahost
