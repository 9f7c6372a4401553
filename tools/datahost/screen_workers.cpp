/*
 * Spreads the screen's calls over this process and copies of it, and joins their rows in target
 * order. The parent makes a shared counter and sends each worker the counter's handle, the run
 * length and the whole list of targets; all of them then claim runs from the counter until it
 * passes the end. One thread per worker feeds its input and reads its frames, while the parent's
 * calling thread works through runs of its own. The results are read only after those threads are
 * joined, and the first target without rows decides which error is thrown.
 */
#include "tools/datahost/screen_workers.h"

#include "hostkit/win_thread.h"
#include "tools/common/messages.h"
#include "tools/datahost/screen_wire.h"
#include "tools/datahost/session.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <atomic>
#include <memory>
#include <string>

namespace datahost {

namespace {

using toolcommon::say;
using toolcommon::toSay;

// Set in this process just while a worker is created, so that the copy inherits it and
// isScreenWorker tells the two apart.
const char kWorkerVariable[] = "DATAHOST_SCREEN_WORKER";


// Owns one handle and closes it once; null and INVALID_HANDLE_VALUE both count as none. Not
// copyable, since two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    void close() {
        if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = nullptr;
    }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }

private:
    HANDLE h_;
};

bool writeAll(HANDLE h, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB a call, which also keeps the size within a DWORD; WriteFile may take less,
        // so the loop goes on from what it wrote.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

// The targets' next unclaimed number, in memory all the screen's processes
// share: each takes a run of targets at a time, so that one that started
// late, or runs slower, takes fewer.
class TargetCounter {
public:
    TargetCounter() {
        // The handle is inheritable, so a worker holds it under the same value and can be told it
        // as a plain number. Windows fills a new mapping with zeros, so the counter starts at
        // target 0.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        mapping_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0, 4096, nullptr));
        if (!mapping_.get()) throw std::runtime_error(say("cannot make the screen's shared counter"));
        attach(mapping_.get());
    }
    explicit TargetCounter(HANDLE inherited) {
        // The worker owns its inherited handle from here and closes it with the counter.
        mapping_.reset(inherited);
        attach(inherited);
    }
    ~TargetCounter() {
        // The view goes first; mapping_ closes its handle after this body.
        if (next_) UnmapViewOfFile(const_cast<LONG*>(next_));
    }
    TargetCounter(const TargetCounter&) = delete;
    TargetCounter& operator=(const TargetCounter&) = delete;
    HANDLE handle() const { return mapping_.get(); }
    // Gives the value before the addition, so no two processes get the same run: with runs of 32
    // the callers get 0, 32, 64 and so on.
    std::size_t take(std::size_t run) { return static_cast<std::size_t>(InterlockedExchangeAdd(next_, static_cast<LONG>(run))); }
    // Past every target: the others take no more.
    void stop(std::size_t targets) { InterlockedExchange(next_, static_cast<LONG>(targets)); }

private:
    void attach(HANDLE h) {
        next_ = static_cast<volatile LONG*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG)));
        if (!next_) throw std::runtime_error(say("cannot map the screen's shared counter"));
    }
    Handle mapping_;
    volatile LONG* next_ = nullptr;
};

// Makes the calls of the runs of targets this process takes, handing each
// target's rows to done, until the targets run out or a call throws.
void takeRuns(const hostkit::DataDll& dll, const std::vector<ScreenTarget>& targets, const ScreenRequest& request,
              TargetCounter& counter, std::size_t run,
              const std::function<void(std::size_t, const std::vector<ScreenRow>&)>& done,
              const std::function<void(std::size_t, const std::string&)>& failed) {
    RecordArena arena;
    std::vector<ScreenRow> rows;
    for (;;) {
        const std::size_t first = counter.take(run);
        if (first >= targets.size()) return;
        // The last run may reach past the end: of 100 targets, the run from 96 stops after 99.
        for (std::size_t k = first; k < std::min(first + run, targets.size()); ++k) {
            rows.clear();
            try {
                screenCall(dll, targets[k], request, arena, rows);
            } catch (const std::exception& e) {
                // Ends this process's work at its first failure, so the rest of its run stays
                // undone. The callbacks also stop the counter. Runs are claimed in rising order,
                // so the targets before this one are already claimed, and their owners still
                // finish them unless they fail too.
                failed(k, e.what());
                return;
            }
            done(k, rows);
        }
    }
}

// One worker: its process, the pipes to it, and what it sent.
struct Worker {
    Handle process, input, output;
    std::unique_ptr<ScreenResults> results;
    std::atomic<std::size_t> done{0};
    std::string streamFault;
    DWORD exitCode = 0;

    // Hands it the targets, then takes its stream until it ends.
    void talk(const std::string& given) {
        // The result is not needed: if the worker has gone, the read below ends and its targets
        // are found undone.
        writeAll(input.get(), given);
        // The worker reads its input until it ends, so without this close it would never begin its
        // calls, and both sides would wait.
        input.close();
        std::string buffer;
        char chunk[1 << 16];
        try {
            for (;;) {
                DWORD got = 0;
                // The read ends when the last write end of the pipe is closed, which is why start
                // must not leave the child's end open here.
                if (!ReadFile(output.get(), chunk, sizeof chunk, &got, nullptr) || got == 0) break;
                buffer.append(chunk, got);
                takeFrames(buffer, *results);
                // Atomic because the calling thread adds it up for the progress while this thread
                // runs; the results themselves wait for the join.
                done = results->doneCount;
            }
        } catch (const std::exception& e) {
            streamFault = e.what();
        }
        WaitForSingleObject(process.get(), INFINITE);
        GetExitCodeProcess(process.get(), &exitCode);
    }
};

// A worker that could not start, told in English marked with toSay with the
// system's error number, for the thread that shows it to say: the workers
// start on a thread of their own, while the calls' thread says texts.
struct StartFault : std::runtime_error {
    explicit StartFault(const char* text, std::string detail = "") : std::runtime_error(text), detail(std::move(detail)) {}
    std::string detail;
};

void start(Worker& w) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, parentIn = nullptr, parentOut = nullptr, childOut = nullptr;
    // Both ends are made inheritable here; the parent's two lose that below, before the process is
    // created. Otherwise the worker would hold the write end of its own input and never see it
    // end.
    if (!CreatePipe(&childIn, &parentIn, &inherit, 1 << 20)) throw StartFault(toSay("cannot make a pipe for a screen worker"));
    Handle childInH(childIn);
    w.input.reset(parentIn);
    if (!CreatePipe(&parentOut, &childOut, &inherit, 1 << 20)) throw StartFault(toSay("cannot make a pipe for a screen worker"));
    Handle childOutH(childOut);
    w.output.reset(parentOut);
    // Only the child's ends go to the child; each is closed here once it has
    // started, so that no later worker holds it open.
    SetHandleInformation(parentIn, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(parentOut, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    wchar_t self[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4) throw StartFault(toSay("cannot tell this program's own path"));
    // A copy, as CreateProcessW may write into the command line it is given.
    std::wstring commandLine = GetCommandLineW();
    PROCESS_INFORMATION pi{};
    // The worker gets this process's environment, as no other is passed, so the variable must
    // stand before the call and is removed right after it.
    SetEnvironmentVariableA(kWorkerVariable, "1");
    const BOOL made = CreateProcessW(self, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA(kWorkerVariable, nullptr);
    if (!made) throw StartFault(toSay("cannot start a screen worker: error %1"), std::to_string(GetLastError()));
    CloseHandle(pi.hThread);
    w.process.reset(pi.hProcess);
}

}  // namespace

std::size_t screenProcesses(std::size_t targets) {
    const std::string given = environmentText("DATAHOST_SCREEN");
    // Takes one to three digits, which keeps stoul from overflowing, and holds the number between
    // 1 and the targets: 8 for 5 targets gives 5, and 0 gives 1. Anything else falls through to
    // the machine's count.
    if (!given.empty() && given.find_first_not_of("0123456789") == std::string::npos && given.size() < 4)
        return std::max<std::size_t>(1, std::min<std::size_t>(std::stoul(given), std::max<std::size_t>(targets, 1)));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t machine = std::min<std::size_t>(std::max<DWORD>(info.dwNumberOfProcessors, 1), 4);
    // On 4 processors, 900 targets give 4 processes, 500 give 2, and 150 give 0, raised to 1.
    return std::max<std::size_t>(1, std::min(machine, targets / 200));
}

std::vector<ScreenRow> screenInProcesses(const hostkit::DataDll& dll, const std::vector<ScreenTarget>& targets,
                                         const ScreenRequest& request, std::size_t processes,
                                         const std::function<void()>& whileStarting,
                                         const std::function<void(std::size_t)>& progress) {
    if (processes <= 1) {
        whileStarting();
        return screenCalls(dll, targets, request, progress);
    }
    TargetCounter counter;
    // Aims at about 16 runs a process, held between 1 and 32: 1000 targets on 4 processes give
    // 1000 / 64 = 15. Long runs would leave some processes idle at the end.
    const std::size_t run = std::max<std::size_t>(1, std::min<std::size_t>(32, targets.size() / (processes * 16)));
    std::string given;
    const auto handleValue = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(counter.handle()));
    // The head that runScreenWorker takes apart: 8 bytes of handle, 4 of run length, lowest byte
    // first, then the encoded targets.
    for (int k = 0; k < 8; ++k) given += static_cast<char>(handleValue >> (8 * k) & 0xFF);
    for (int k = 0; k < 4; ++k) given += static_cast<char>(run >> (8 * k) & 0xFF);
    given += encodeTargets(targets);

    std::vector<std::unique_ptr<Worker>> workers;
    // Starts at 1, since this process is one of them. Each worker has its results before any
    // thread starts, so the final loop can also read those of one that never ran.
    for (std::size_t k = 1; k < processes; ++k) {
        workers.push_back(std::make_unique<Worker>());
        workers.back()->results = std::make_unique<ScreenResults>(targets.size());
    }
    // The workers start on a thread of their own, one after another (each
    // start waits for the new process), while this one makes its calls.
    std::vector<std::unique_ptr<hostkit::Thread>> talkers;
    // Written by the starter alone and read after its join, so they need no lock; the same holds
    // for talkers.
    std::string startFault, startDetail;
    hostkit::Thread starter([&] {
        for (auto& w : workers) {
            Worker* worker = w.get();
            try {
                start(*worker);
            } catch (const StartFault& e) {
                startFault = e.what();
                startDetail = e.detail;
                // Starts no more workers. Those already running go on, and the fault is thrown
                // once all are joined.
                return;
            } catch (const std::exception& e) {
                startFault = e.what();
                return;
            }
            talkers.push_back(std::make_unique<hostkit::Thread>([worker, &given] { worker->talk(given); }));
        }
    });
    ScreenResults mine(targets.size());
    std::exception_ptr failedHere;
    try {
        whileStarting();
        progress(0);
        takeRuns(
            dll, targets, request, counter, run,
            [&](std::size_t k, const std::vector<ScreenRow>& rows) {
                mine.rows[k] = rows;
                mine.done[k] = true;
                std::size_t done = ++mine.doneCount;
                for (const auto& w : workers) done += w->done;
                progress(done);
            },
            [&](std::size_t k, const std::string& message) {
                mine.failAt(k, message);
                counter.stop(targets.size());
            });
    } catch (...) {
        failedHere = std::current_exception();
        // Without this the workers would make all the remaining calls before the joins below
        // return.
        counter.stop(targets.size());
    }
    // The starter first: it adds to talkers, so the list is complete only once it has ended.
    starter.join();
    for (auto& t : talkers) t->join();
    if (failedHere) std::rethrow_exception(failedHere);
    if (!startFault.empty()) throw std::runtime_error(say(startFault.c_str(), startDetail));

    // Target by target, as one process would have made the calls: the first
    // that failed ends the screen with its error.
    ScreenResults* const none = nullptr;
    std::vector<ScreenRow> rows;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        // The counter gives each target to one process, so at most one holds its rows. A target
        // that is done may have no rows, which is why done is asked and not the rows.
        ScreenResults* from = mine.done[k] ? &mine : none;
        for (auto& w : workers)
            if (!from && w->results->done[k]) from = w->results.get();
        if (from) {
            rows.insert(rows.end(), std::make_move_iterator(from->rows[k].begin()),
                        std::make_move_iterator(from->rows[k].end()));
            continue;
        }
        // An empty errorAt equals no number, so this holds only where this process failed at this
        // very target.
        if (mine.errorAt == k) throw std::runtime_error(mine.error);
        for (auto& w : workers)
            if (w->results->errorAt == k) throw std::runtime_error(w->results->error);
        // Neither rows nor an error for this target: its worker broke off, so the cause is sought
        // in the streams and then in the exit statuses.
        for (auto& w : workers) {
            if (!w->streamFault.empty()) throw std::runtime_error(say(w->streamFault.c_str()));
            if (w->exitCode == 2) throw WorkerEnded("a screen worker ended");
        }
        throw std::runtime_error(say("a screen worker ended before it made its calls"));
    }
    return rows;
}

bool isScreenWorker() { return environmentText(kWorkerVariable) == "1"; }

int runScreenWorker(const hostkit::DataDll& dll, const ScreenRequest& request) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string given;
    char chunk[1 << 16];
    for (;;) {
        DWORD got = 0;
        // Reads to the end of the input, which comes when the parent closes its end; the targets
        // carry no count of their own.
        if (!ReadFile(in, chunk, sizeof chunk, &got, nullptr) || got == 0) break;
        given.append(chunk, got);
    }
    // 8 bytes of handle and 4 of run length must be there; an empty list of targets after them is
    // valid.
    if (given.size() < 12) return 2;
    std::uint64_t handleValue = 0;
    std::size_t run = 0;
    for (int k = 8; k-- > 0;) handleValue = handleValue << 8 | static_cast<unsigned char>(given[k]);
    for (int k = 4; k-- > 0;) run = run << 8 | static_cast<unsigned char>(given[8 + k]);
    std::vector<ScreenTarget> targets;
    try {
        targets = decodeTargets(given.substr(12));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(say(e.what()));  // the wire's error, marked with toSay
    }
    TargetCounter counter(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handleValue)));
    std::string stream;
    bool writing = true;
    takeRuns(
        dll, targets, request, counter, run,
        [&](std::size_t k, const std::vector<ScreenRow>& rows) {
            appendTargetRows(stream, k, rows);
            // Sends about 64 KiB at a time, not a write for each target, so the parent's progress
            // moves in steps. After a failed write no other is tried, and the exit status is 2.
            if (stream.size() >= (1u << 16) && writing) {
                writing = writeAll(out, stream);
                stream.clear();
            }
        },
        [&](std::size_t k, const std::string& message) {
            appendError(stream, k, message);
            counter.stop(targets.size());
        });
    // Sends what is left, which includes an error frame, as that is only appended above.
    return writing && writeAll(out, stream) ? 0 : 2;
}

}  // namespace datahost
