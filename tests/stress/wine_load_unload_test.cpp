// DATA.dll loaded and freed a thousand times, with calls of all four exports
// in between that fill the statistics cache and keep a text result: each load
// answers as the first did, each free unloads the module, and the process's
// memory stays where it was once the first loads are done.
#include "win_stress_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCycles = 1000;
constexpr int kWarmUpCycles = 50;
// Far below what one leaked file copy (56 KB) or text result (16 KB) per cycle would add.
constexpr std::size_t kMemoryBound = 2u << 20;

struct Answers {
    std::vector<stress::Outcome> outcomes;
    std::string text;
    bool operator==(const Answers& o) const { return outcomes == o.outcomes && text == o.text; }
};

TEST(LoadUnload, AThousandLoadsWithCallsInBetweenDoNotGrowMemory) {
    stress::makeDataTree();
    std::vector<std::uint16_t> days;
    for (int d = 0; d < 2000; ++d) days.push_back(static_cast<std::uint16_t>(17000 + d));
    ASSERT_TRUE(stress::writeFile(stress::statPath("sh", "600000"), stress::statFile(days, 9),
                                  stress::secondsAfter2024(0)));
    std::vector<hostkit::Bar> bars;
    for (int d = 0; d < 2000; d += 3) {
        hostkit::Bar bar;
        bar.time = (17000 + d) * 86400 + 50000;
        bar.first = d == 30 ? hostkit::floatBits(0.5f) : 0;
        bars.push_back(bar);
    }
    const stress::Request daily{"600000", 0, data::kDailyPeriod, bars, 1, 2};
    const stress::Request period2{"600000", 0, data::kFirstPeriod, bars, 0, 0};
    const std::string source = "<a>" + std::string(16384, 'x') + "</A>";

    hostkit::HostMemory memory(1u << 20);
    Answers first;
    std::size_t memoryAfterWarmUp = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        Answers now;
        {
            hostkit::DataDll dll("DATA.dll");
            now.outcomes.push_back(stress::call(dll.bigOrder, daily, memory));  // from disk
            now.outcomes.push_back(stress::call(dll.order, daily, memory));     // from the cache
            now.outcomes.push_back(stress::call(dll.first, period2, memory));
            const char* text = dll.textBetween(source.c_str(), "<A>", "</a>", nullptr);
            now.text = text ? text : "(null)";
        }
        ASSERT_EQ(GetModuleHandleA("DATA.dll"), nullptr) << "cycle " << cycle << ": the module stayed loaded";
        if (cycle == 0) {
            first = now;
            ASSERT_EQ(first.outcomes[0].ret, 0);
            ASSERT_EQ(first.outcomes[1].ret, 0);
            ASSERT_EQ(first.text.size(), 16384u);
        }
        ASSERT_TRUE(now == first) << "cycle " << cycle << " answered otherwise than the first";
        if (cycle == kWarmUpCycles - 1) memoryAfterWarmUp = stress::committedBytes();
    }
    const std::size_t memoryAtEnd = stress::committedBytes();
    std::printf("%d loads: committed bytes %zu after %d, %zu at the end\n", kCycles, memoryAfterWarmUp, kWarmUpCycles,
                memoryAtEnd);
    EXPECT_LT(memoryAtEnd, memoryAfterWarmUp + kMemoryBound);
}

}  // namespace
