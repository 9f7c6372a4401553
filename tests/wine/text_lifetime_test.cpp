// How long a text the export returns stays readable: until the same thread's
// next call. Calls on other threads never free it, and a host calling on every
// bar of every refresh does not grow its heap.
#include "tests/winkit/e2e_support.h"

#include <atomic>
#include <memory>

namespace e2e {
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
    Thread other([] {
        for (int i = 0; i < 2000; ++i) callNumbered(Numbered(i, 64));
    });
    other.join();
    EXPECT_EQ(std::string(kept), copy);
}

TEST(TextLifetime, EachThreadsResultSurvivesEveryOtherThreadsCalls) {
    constexpr int kThreads = 6, kCalls = 20000;
    std::atomic<int> wrong{0}, lost{0};
    std::atomic<bool> go{false};
    std::vector<std::unique_ptr<Thread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<Thread>([&, t] {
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

TEST(TextLifetime, RepeatedCallsDoNotGrowTheHeap) {
    for (int i = 0; i < 1000; ++i) callNumbered(Numbered(i));
    const std::uint64_t before = heapBytesInUse();
    int wrong = 0;
    for (int i = 0; i < 100000; ++i) {
        const Numbered n(i);
        const char* got = callNumbered(n);
        if (!got || n.text != got) ++wrong;
    }
    const std::uint64_t after = heapBytesInUse();
    EXPECT_EQ(wrong, 0);
    // Each result is 150 bytes on average: kept, they would add 15 MB.
    EXPECT_LT(after, before + 256 * 1024) << "heap grew from " << before << " to " << after << " bytes";
}

TEST(TextLifetime, ThreadsThatEndDoNotLeaveTheirResultsBehind) {
    auto oneCallEach = [](int threads) {
        for (int t = 0; t < threads; ++t) {
            Thread once([t] { callNumbered(Numbered(t, 4000)); });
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
}  // namespace e2e
