// BIGORDER and ORDER called from several threads at once, on the same and on
// different instruments, while the one cache entry is replaced under them:
// every call gives what a call on its own gives. Here each outcome is known
// exactly; stress.wine_threads adds a writer that rewrites, touches, deletes
// and replaces files at random under the calls, and watches memory over rounds.
#include "tests/support/e2e_support.h"

#include <atomic>
#include <memory>

using namespace testsupport;

namespace {

constexpr int kRecords = 3000;

// A file of rising days with gaps, and bars over the same span, some of them
// on days without a record.
std::vector<testsupport::StatRecord> recordsFor(int instrument) {
    std::vector<testsupport::StatRecord> records;
    std::uint16_t day = static_cast<std::uint16_t>(12000 + 7 * instrument);
    for (int n = 0; n < kRecords; ++n) {
        records.push_back(distinctRecord(day, static_cast<std::uint32_t>(instrument * 100000 + n)));
        day = static_cast<std::uint16_t>(day + 1 + (n % 7 == 3));
    }
    return records;
}

std::vector<std::int32_t> barDays(int instrument) {
    std::vector<std::int32_t> days;
    for (int d = 12000 + 7 * instrument - 3; static_cast<int>(days.size()) < kRecords; d += 1 + (d % 11 == 0))
        days.push_back(d);
    return days;
}

struct Call {
    std::string code;
    int instrument;
    bool big;
    float p1, p2;
};

// The slots of a served call; none for a call refused with every slot untouched.
Slots run(const Call& c, hostkit::HostMemory& memory) {
    memory.reset();
    hostkit::RecordBuilder r(memory);
    r.code = c.code;
    r.bars = barsOn(barDays(c.instrument));
    r.setParam(1, c.p1);
    r.setParam(2, c.p2);
    const std::int32_t result = callIndicator(c.big ? dll().bigOrder : dll().order, r.build()).result;
    Slots slots = r.results();
    if (!r.guardsIntact()) return {0xBAD};
    if (result == -1 && slots == Slots(slots.size(), U)) return {};
    return result == 0 ? slots : Slots{0xBAD};
}

std::vector<Call> calls() {
    const char* codes[] = {"600700", "000700", "990700"};
    std::vector<Call> all;
    for (int i = 0; i < 3; ++i) {
        all.push_back({codes[i], i, true, 1.0f, 2.0f});
        all.push_back({codes[i], i, true, 2.0f, 3.0f});
        all.push_back({codes[i], i, false, 1.0f, 0.0f});
        all.push_back({codes[i], i, false, 2.0f, 0.0f});
    }
    return all;
}

void writeInstruments() {
    const char* markets[] = {kSh, kSz, kB};
    const char* codes[] = {"600700", "000700", "990700"};
    for (int i = 0; i < 3; ++i) writeFile(statPath(markets[i], codes[i]), statBytes(recordsFor(i)));
}

TEST(StatThreads, OverlappingCallsGiveTheResultsOfSerialCalls) {
    writeInstruments();
    const std::vector<Call> all = calls();
    std::vector<Slots> serial;
    hostkit::HostMemory memory(4u << 20);
    for (const Call& c : all) {
        serial.push_back(run(c, memory));
        ASSERT_EQ(serial.back().size(), static_cast<std::size_t>(kRecords));
    }
    constexpr int kThreads = 8, kIterations = 150;
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    {
        std::vector<std::unique_ptr<hostkit::Thread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.push_back(std::make_unique<hostkit::Thread>([&, t] {
                hostkit::HostMemory mine(4u << 20);
                while (!go) {
                }
                // Threads 0 to 3 stay on one instrument each, the others change
                // instrument on every call and so replace the cache entry.
                for (int i = 0; i < kIterations; ++i) {
                    const std::size_t k = t < 4 ? (t * 4 + i % 4) % all.size() : (t * 5 + i * 7) % all.size();
                    if (run(all[k], mine) != serial[k]) ++wrong;
                }
            }));
        }
        go = true;
    }
    EXPECT_EQ(wrong.load(), 0);
}

// A writer replaces one file again and again, each time with a new time and
// the other of two contents; every call sees the one or the other, whole, or
// is refused, when the replacement holds the file at the moment it is opened.
TEST(StatThreads, CallsWhileTheFileIsReplacedSeeOneWholeContent) {
    const std::string path = statPath(kSh, "600701"), spare = path + ".new";
    std::vector<testsupport::StatRecord> a = recordsFor(0), b = recordsFor(0);
    for (testsupport::StatRecord& r : b) r.big[1] ^= 0x5555;
    const Bytes contents[2] = {statBytes(a), statBytes(b)};
    const Call c{"600701", 0, true, 1.0f, 2.0f};
    hostkit::HostMemory memory(4u << 20);
    Slots expected[2];
    for (int v = 0; v < 2; ++v) {
        writeFile(path, contents[v]);
        expected[v] = run(c, memory);
        ASSERT_EQ(expected[v].size(), static_cast<std::size_t>(kRecords));
    }
    ASSERT_NE(expected[0], expected[1]);

    // After a replacement fails for a reader holding the file, the readers
    // hold off until it is in: with four readers calling without a pause one
    // of them nearly always holds the file, and the writer could wait for minutes.
    std::atomic<bool> done{false}, holdOff{false};
    std::atomic<int> wrong{0}, replaced{0}, seen[2] = {{0}, {0}};
    {
        hostkit::Thread writer([&] {
            FILETIME t = fileTime(2024, 6, 1, 0, 0, 0);
            for (int k = 0; k < 300; ++k) {
                t = plus(t, 10000000);
                writeFile(spare, contents[k % 2], t);
                // A reader holding the file open holds up its replacement for a moment.
                for (int tries = 0; tries < 100000; ++tries) {
                    if (MoveFileExA(spare.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                        ++replaced;
                        break;
                    }
                    holdOff = true;
                    Sleep(0);
                }
                holdOff = false;
            }
            done = true;
        });
        std::vector<std::unique_ptr<hostkit::Thread>> readers;
        for (int t = 0; t < 4; ++t) {
            readers.push_back(std::make_unique<hostkit::Thread>([&] {
                hostkit::HostMemory mine(4u << 20);
                while (!done) {
                    if (holdOff) {
                        Sleep(0);
                        continue;
                    }
                    const Slots got = run(c, mine);
                    if (got == expected[0])
                        ++seen[0];
                    else if (got == expected[1])
                        ++seen[1];
                    else if (!got.empty())
                        ++wrong;
                }
            }));
        }
    }
    EXPECT_EQ(replaced.load(), 300);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(seen[0].load(), 0);
    EXPECT_GT(seen[1].load(), 0);
}

}  // namespace
