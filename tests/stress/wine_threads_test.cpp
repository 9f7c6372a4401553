// Several threads call all four exports at once, on the same and on different
// instruments, while another thread rewrites, touches, deletes and replaces
// (moves aside and renames in) the statistics files. A call never stands in
// the way of a delete or a move; a rewrite in place may have to wait for it.
// Every outcome must be one that a serial call gives for one of the contents
// the file had (a version, or no file at all), every thread must finish, and
// the process's memory must not grow from round to round. e2e.stat_threads
// checks exact outcomes with the files changed in a known way.
#include "tests/support/stress_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using Outcome = testsupport::CallOutcome;
using testsupport::Request;

constexpr std::uint16_t kDay = 19000;
constexpr int kWorkers = 4;
constexpr int kCallsPerRound = 4000;
constexpr int kRounds = 5;  // the first warms up, memory is compared after it and after the last
// Four rounds of 4 x 4000 calls, 64000 in all, lie between the two measurements, so a steady leak
// of more than about 131 bytes a call goes over this.
constexpr std::size_t kMemoryBound = 8u << 20;

struct StatFile {
    const char* market;
    const char* fileCode;
    std::vector<Bytes> versions;
};

struct Instrument {
    const char* code;
    std::uint32_t indexFlag;
    // Index into files_. Two instruments may share a file, as 1A0001 and 000001 do with the index
    // flag set.
    int file;
};

struct Export {
    hostkit::IndicatorFn hostkit::DataDll::*fn;
    float param1, param2;
};

// Days as offsets from kDay, with to included when the step lands on it: days(0, 40, 2) gives the
// 21 days 19000, 19002, ... 19040.
std::vector<std::uint16_t> days(int from, int to, int step) {
    std::vector<std::uint16_t> d;
    for (int day = from; day <= to; day += step) d.push_back(static_cast<std::uint16_t>(kDay + day));
    return d;
}

// Offsets -3 to 45 are 49 days; 5, 12, 19, 26, 33 and 40 are skipped, which leaves 43 bars. They
// start before and end after most of the files' days, so bars without a record are covered too.
std::vector<hostkit::Bar> bars() {
    std::vector<hostkit::Bar> b;
    for (int day = -3; day <= 45; ++day) {
        if (day % 7 == 5) continue;  // a gap the files do not share
        hostkit::Bar bar;
        bar.time = (kDay + day) * 86400 + 36000;
        bar.first = day == 4 ? hostkit::floatBits(3.25f) : 0;
        b.push_back(bar);
    }
    return b;
}

// A linear congruential step that relies on unsigned wrap-around. The low bits of such a sequence
// repeat soonest, so the lowest 8 are dropped before callers take a remainder. Each thread passes
// a state of its own.
std::uint32_t random(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::makeDataTree();
        files_ = {
            {"sh", "600000", {testsupport::seededStatBytes(days(0, 29, 1), 1), testsupport::seededStatBytes(days(5, 44, 1), 2), Bytes(20, 7)}},
            {"sz", "000002", {testsupport::seededStatBytes(days(0, 40, 2), 3), testsupport::seededStatBytes(days(-2, 3, 1), 4)}},
            {"B$", "990001", {testsupport::seededStatBytes(days(1, 45, 3), 5), testsupport::seededStatBytes(days(0, 45, 1), 6)}},
            {"sh", "000001", {testsupport::seededStatBytes(days(0, 20, 1), 7), testsupport::seededStatBytes(days(10, 30, 1), 8)}},
        };
        instruments_ = {{"600000", 0, 0}, {"000002", 0, 1}, {"990001", 0, 2}, {"1A0001", 1, 3}, {"000001", 1, 3}};
        exports_ = {{&hostkit::DataDll::bigOrder, 1, 3}, {&hostkit::DataDll::bigOrder, 2, 1},
                    {&hostkit::DataDll::order, 2, 0}};
        // The outcomes a serial call gives for each content of each file.
        hostkit::HostMemory memory(1u << 20);
        // Indexed by instrument, then export; the outcomes are appended in version order, with the
        // one for the missing file last.
        expected_.assign(instruments_.size(), std::vector<std::vector<Outcome>>(exports_.size()));
        for (std::size_t f = 0; f < files_.size(); ++f) {
            const std::string path = pathOf(static_cast<int>(f));
            for (std::size_t v = 0; v <= files_[f].versions.size(); ++v) {
                if (v < files_[f].versions.size()) {
                    // Each write gets a new time, because a file cached under an unchanged time is
                    // served without being read again.
                    ASSERT_TRUE(testsupport::tryWriteFile(path, files_[f].versions[v], nextTime()));
                } else {
                    // The extra pass, one past the last version, leaves no file at the path.
                    ASSERT_TRUE(testsupport::tryDeleteFile(path));
                }
                for (std::size_t i = 0; i < instruments_.size(); ++i) {
                    if (instruments_[i].file != static_cast<int>(f)) continue;
                    for (std::size_t e = 0; e < exports_.size(); ++e)
                        expected_[i][e].push_back(testsupport::call(dll_.*exports_[e].fn, request(i, e), memory));
                }
            }
        }
        for (const auto& byExport : expected_)
            for (const auto& outcomes : byExport) {
                // Each version that is used differs from every other, and the missing file is refused.
                for (std::size_t a = 0; a < outcomes.size(); ++a) {
                    for (std::size_t b = a + 1; b < outcomes.size(); ++b) {
                        // Refusals may coincide: the twenty bytes of 600000 are too short for a
                        // record and give the same -1 as no file at all.
                        if (outcomes[a].ret != -1) {
                            ASSERT_FALSE(outcomes[a] == outcomes[b]);
                        }
                    }
                }
                // Holds although the version before was just served: a cached copy must not
                // outlive its deleted file.
                ASSERT_EQ(outcomes.back().ret, -1);
            }
        // The loop above ended by deleting each file, so this outcome is obtained with none on
        // disk and stays valid whatever the writer does. With 43 bars the return value is 42.
        first_ = testsupport::call(dll_.first, firstRequest(), memory);
        ASSERT_EQ(first_.ret, static_cast<std::int32_t>(bars().size()) - 1);
        for (std::size_t f = 0; f < files_.size(); ++f)
            ASSERT_TRUE(testsupport::tryWriteFile(pathOf(static_cast<int>(f)), files_[f].versions[0], nextTime()));
    }

    std::string pathOf(int f) const { return testsupport::statPath(files_[f].market, files_[f].fileCode); }

    // A time not handed out before in this test. SetUp calls it first and later the writer thread
    // alone, so clock_ needs no lock.
    FILETIME nextTime() { return testsupport::secondsAfter2024(++clock_); }

    Request request(std::size_t i, std::size_t e) const {
        return {instruments_[i].code, instruments_[i].indexFlag, data::kDailyPeriod, bars_, exports_[e].param1,
                exports_[e].param2};
    }

    Request firstRequest() const { return {"600000", 0, data::kFirstPeriod, bars_, 0, 0}; }

    // One worker's calls; false with a message on the first wrong outcome.
    bool work(std::uint32_t seed, std::string& message) {
        // Host memory is per worker, so that records built by one thread are not disturbed by
        // another.
        hostkit::HostMemory memory(1u << 20);
        std::uint32_t state = seed;
        for (int k = 0; k < kCallsPerRound; ++k) {
            // Five instruments and three exports make 15 pairs, plus 2 for the other calls: pick
            // runs from 0 to 16.
            const std::uint32_t pick = random(state) % (instruments_.size() * exports_.size() + 2);
            if (pick == 0) {
                if (!(testsupport::call(dll_.first, firstRequest(), memory) == first_)) {
                    message = "FIRST";
                    return false;
                }
                continue;
            }
            if (pick == 1) {
                // NAME= has to find name= regardless of case, and the bytes above 0x7F have to
                // come back unchanged.
                const char* text = dll_.textBetween("code=600000;name=\xD6\xD0\xCE\xC4;", "NAME=", ";", nullptr);
                if (!text || std::string(text) != "\xD6\xD0\xCE\xC4") {
                    message = "the text export";
                    return false;
                }
                continue;
            }
            // For example, pick 9 becomes 7, which gives i = 2 and e = 1: instrument 990001 with
            // the second entry of exports_.
            const std::size_t i = (pick - 2) / exports_.size(), e = (pick - 2) % exports_.size();
            const Outcome got = testsupport::call(dll_.*exports_[e].fn, request(i, e), memory);
            bool known = false;
            // The writer may change the file at any moment, so the outcome of any of its contents
            // is accepted, the refusal for a missing file included. Slots mixed from two versions
            // match none of them.
            for (const Outcome& o : expected_[i][e]) known = known || got == o;
            if (!known) {
                message = std::string(instruments_[i].code) + ", export " + std::to_string(e) + ": return " +
                          std::to_string(got.ret) + " and slots that no content of the file gives";
                return false;
            }
        }
        return true;
    }

    // Declared first and so destroyed last: the module stays loaded until the other members are
    // gone.
    hostkit::DataDll dll_{"DATA.dll"};
    std::vector<StatFile> files_;
    std::vector<Instrument> instruments_;
    std::vector<Export> exports_;
    std::vector<std::vector<std::vector<Outcome>>> expected_;
    Outcome first_;
    std::vector<hostkit::Bar> bars_ = bars();
    std::int64_t clock_ = 0;
};

TEST_F(Threads, OverlappingCallsWhileFilesChangeGiveSerialOutcomes) {
    std::atomic<bool> stop{false};
    std::atomic<long> rewrites{0}, touches{0}, deletes{0}, replaces{0}, blocked{0}, blockedMoves{0};
    // A fixed seed makes the writer choose the same sequence of files and actions in each run; how
    // they fall between the workers' calls still varies.
    std::uint32_t writerState = 12345;
    long replaceSerial = 0;  // each replacement moves the old file aside to a name of its own
    hostkit::Thread writer([&] {
        while (!stop) {
            const int f = static_cast<int>(random(writerState) % files_.size());
            const std::string path = pathOf(f);
            bool done = false;
            switch (random(writerState) % 5) {
                case 0:
                case 1: {
                    const auto& versions = files_[f].versions;
                    done = testsupport::tryWriteFile(path, versions[random(writerState) % versions.size()], nextTime());
                    if (done) ++rewrites;
                    break;
                }
                case 2:
                    done = testsupport::tryTouchFile(path, nextTime());
                    if (done) ++touches;
                    break;
                case 3:
                    done = testsupport::tryDeleteFile(path);
                    if (done) ++deletes;
                    // Nothing there is the only reason a delete may fail.
                    if (!done && GetLastError() != ERROR_FILE_NOT_FOUND) ++blockedMoves;
                    // Keeps a failed delete out of blocked, which counts failed rewrites and
                    // touches; the replacement below does the same.
                    done = true;
                    break;
                default: {
                    const auto& versions = files_[f].versions;
                    done = testsupport::tryReplaceFile(path, versions[random(writerState) % versions.size()], nextTime(),
                                               ++replaceSerial);
                    if (done) ++replaces;
                    // Counted only while a file still stands at the path, since an earlier delete
                    // may have left nothing to move aside.
                    if (!done && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) ++blockedMoves;
                    done = true;
                    break;
                }
            }
            if (!done) ++blocked;
            Sleep(0);
        }
    });

    // However the test leaves, the writer stops first, so that its thread can end.
    struct StopWriter {
        std::atomic<bool>& stop;
        // Locals are destroyed in reverse order, so this has to be declared after writer; above
        // it, the flag would be set only once writer's own destructor had run.
        ~StopWriter() { stop = true; }
    } stopWriter{stop};

    std::size_t memoryAfterWarmUp = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Sized before the threads start, so each worker writes to its own element without a lock.
        std::vector<std::string> messages(kWorkers);
        std::atomic<int> failed{0};
        {
            std::vector<std::unique_ptr<hostkit::Thread>> workers;
            for (int w = 0; w < kWorkers; ++w)
                workers.push_back(std::make_unique<hostkit::Thread>([&, w] {
                    // Seeds run from 1 to 4 in round 0 up to 17 to 20 in round 4, so no two
                    // workers repeat the same sequence of calls.
                    if (!work(static_cast<std::uint32_t>(round * kWorkers + w + 1), messages[w])) ++failed;
                }));
            std::vector<HANDLE> handles;
            for (const auto& t : workers) handles.push_back(t->handle());
            if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, 300000) != WAIT_OBJECT_0) {
                std::fprintf(stderr, "the workers did not finish within 5 minutes\n");
                // Ends the process rather than failing the test: returning would destroy messages
                // and failed while running workers still refer to them.
                ExitProcess(3);
            }
        }
        for (const auto& m : messages) EXPECT_TRUE(m.empty()) << "round " << round << ": " << m;
        ASSERT_EQ(failed, 0);
        if (round == 0) memoryAfterWarmUp = testsupport::committedBytes();
    }
    // Taken before the writer is stopped, so that both measurements see the same threads alive.
    const std::size_t memoryAtEnd = testsupport::committedBytes();
    stop = true;
    // The counters are final only once the writer has ended; it looks at stop once per pass.
    WaitForSingleObject(writer.handle(), INFINITE);

    std::printf("%d workers x %d calls x %d rounds; the writer rewrote %ld, touched %ld, deleted %ld and replaced "
                "%ld times (%ld rewrites blocked by open handles, %ld deletes or moves); committed bytes %zu after "
                "warm-up, %zu at the end\n",
                kWorkers, kCallsPerRound, kRounds, rewrites.load(), touches.load(), deletes.load(), replaces.load(),
                blocked.load(), blockedMoves.load(), memoryAfterWarmUp, memoryAtEnd);
    // Without these the test could pass on files that had not changed during the calls.
    EXPECT_GT(rewrites, 0);
    EXPECT_GT(deletes, 0);
    EXPECT_GT(replaces, 0);
    EXPECT_EQ(blockedMoves, 0) << "a call held a file against a delete or a move";
    EXPECT_LT(memoryAtEnd, memoryAfterWarmUp + kMemoryBound);
}

}  // namespace
