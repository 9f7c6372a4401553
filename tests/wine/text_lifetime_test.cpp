// How long a text the export returns stays readable: until the same thread's
// next call. Calls on other threads never free it, and a host calling on every
// bar of every refresh does not grow its heap.
#include "tests/support/e2e_support.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

using namespace testsupport;

namespace {

// The source and expected result of call i: results of many lengths, so that
// a kept or freed block is seen whatever size class it falls in.
struct Numbered {
    std::string source, text;
    explicit Numbered(int i, int length = -1) {
        const int n = length >= 0 ? length : 1 + i % 300;
        text.reserve(n);
        for (int k = 0; k < n; ++k) text += static_cast<char>('a' + (i + k) % 26);
        source = "#" + std::to_string(i) + "<v>" + text + "</v>";
    }
};

const char* callNumbered(const Numbered& n) { return callText(n.source.c_str(), "<v>", "</v>", nullptr); }

TEST(TextLifetime, AResultStaysReadableAfterTheCallAndOtherCalls) {
    const Numbered mine(7, 64);
    const char* kept = callNumbered(mine);
    ASSERT_NE(kept, nullptr);
    const std::string copy = kept;
    EXPECT_EQ(copy, mine.text);
    hostkit::HostMemory memory(1u << 20);
    hostkit::RecordBuilder r(memory);
    r.periodType = 2;
    r.bars.resize(3);
    callIndicator(dll().first, r.build());
    hostkit::Thread other([] {
        for (int i = 0; i < 2000; ++i) callNumbered(Numbered(i, 64));
    });
    other.join();
    EXPECT_EQ(std::string(kept), copy);
}

TEST(TextLifetime, EachThreadsResultSurvivesEveryOtherThreadsCalls) {
    constexpr int kThreads = 6, kCalls = 20000;
    std::atomic<int> wrong{0}, lost{0};
    std::atomic<bool> go{false};
    std::vector<std::unique_ptr<hostkit::Thread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<hostkit::Thread>([&, t] {
            while (!go) {
            }
            // All threads make results of the same lengths, so a block one
            // thread freed wrongly is soon reused, and overwritten, by another.
            const Numbered* previous = nullptr;
            const char* previousText = nullptr;
            std::unique_ptr<Numbered> held;
            for (int i = 0; i < kCalls; ++i) {
                if (previousText && previous->text != previousText) ++lost;
                auto next = std::make_unique<Numbered>(t * kCalls + i, 1 + i % 40);
                const char* got = callNumbered(*next);
                if (!got || next->text != got) ++wrong;
                held = std::move(next);
                previous = held.get();
                previousText = got;
            }
        }));
    }
    go = true;
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(lost.load(), 0) << "a thread's result changed before its next call";
}

// What the module keeps grows with the number of calls; what the heap itself
// keeps does not. HeapWalk's count of busy bytes is not flat under every Wine,
// even for a loop that never calls the module: under Wine 10 it grows by about
// 330 KB over the first 90,000 rounds of this loop (the test's own strings
// passing through the heap's front end for small blocks), then not at all up
// to a million; the same loop with every call made gives the same curve.
// Under Wine 8 it is flat from the start. So the test warms the heap up well
// past that, then compares the growth over N calls with that over 10 N more:
// a leak of even one byte a call gives ten times as much, the heap's own
// bookkeeping nothing like it.
TEST(TextLifetime, RepeatedCallsDoNotGrowTheHeapWithTheirNumber) {
    int wrong = 0, next = 0;
    const auto calls = [&](int count) {
        for (const int end = next + count; next < end; ++next) {
            const Numbered n(next);
            const char* got = callNumbered(n);
            if (!got || n.text != got) ++wrong;
        }
    };
    calls(200000);
    constexpr int kCalls = 20000;
    const std::int64_t start = static_cast<std::int64_t>(heapBytesInUse());
    calls(kCalls);
    const std::int64_t afterFew = static_cast<std::int64_t>(heapBytesInUse());
    calls(10 * kCalls);
    const std::int64_t afterMany = static_cast<std::int64_t>(heapBytesInUse());
    EXPECT_EQ(wrong, 0);
    const std::int64_t few = afterFew - start, many = afterMany - afterFew;
    // Each result is 150 bytes on average: kept, the 200,000 calls would add 30 MB.
    EXPECT_LT(many, 2 * std::max<std::int64_t>(few, 0) + 64 * 1024)
        << "the heap grew by " << few << " bytes over " << kCalls << " calls, then by " << many << " over "
        << 10 * kCalls << " more";
}

TEST(TextLifetime, ThreadsThatEndDoNotLeaveTheirResultsBehind) {
    auto oneCallEach = [](int threads) {
        for (int t = 0; t < threads; ++t) {
            hostkit::Thread once([t] { callNumbered(Numbered(t, 4000)); });
        }
    };
    oneCallEach(50);
    const std::uint64_t before = heapBytesInUse();
    oneCallEach(500);
    const std::uint64_t after = heapBytesInUse();
    // Kept, the results alone would add 2 MB.
    EXPECT_LT(after, before + 256 * 1024) << "heap grew from " << before << " to " << after << " bytes";
}

}  // namespace
