// DATA.dll loaded and freed a thousand times, with and without calls of all
// four exports in between and with a call whose allocation fails: each load
// answers as the first did, each free unloads the module, and the process's
// memory, kernel handles and thread-local storage slots stay where they were
// once the first loads are done. Last, the same with another module's copy of
// the shared MinGW runtime DLL loaded first, as it often is in the host.
#include "tests/support/stress_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCycles = 1000;
constexpr int kWarmUpCycles = 50;
// Far below what one leaked file copy (56 KB) or text result (16 KB) per cycle would add.
constexpr std::size_t kMemoryBound = 2u << 20;
// A sparse file of nearly 2 GB: its read cannot get the memory in a 32-bit process.
constexpr std::uint64_t kUnreadableSize = 0x7FF00000;

struct Answers {
    std::vector<testsupport::CallOutcome> outcomes;
    std::string text;
    bool operator==(const Answers& o) const { return outcomes == o.outcomes && text == o.text; }
};

enum class Calls { None, All, AllAndAFailedAllocation };

class LoadUnload : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::makeDataTree();
        std::vector<std::uint16_t> days;
        for (int d = 0; d < 2000; ++d) days.push_back(static_cast<std::uint16_t>(17000 + d));
        ASSERT_TRUE(testsupport::tryWriteFile(testsupport::statPath("sh", "600000"), testsupport::seededStatBytes(days, 9),
                                      testsupport::secondsAfter2024(0)));
        testsupport::writeSparseFile(testsupport::statPath("sh", "600001"), kUnreadableSize);
    }

    LoadUnload() {
        for (int d = 0; d < 2000; d += 3) {
            hostkit::Bar bar;
            bar.time = (17000 + d) * 86400 + 50000;
            bar.first = d == 30 ? hostkit::floatBits(0.5f) : 0;
            bars_.push_back(bar);
        }
    }

    Answers callAll(const hostkit::DataDll& dll, Calls calls) {
        Answers now;
        if (calls == Calls::None) return now;
        const testsupport::Request daily{"600000", 0, data::kDailyPeriod, bars_, 1, 2};
        const testsupport::Request period2{"600000", 0, data::kFirstPeriod, bars_, 0, 0};
        now.outcomes.push_back(testsupport::call(dll.bigOrder, daily, memory_));  // from disk
        now.outcomes.push_back(testsupport::call(dll.order, daily, memory_));     // from the cache
        now.outcomes.push_back(testsupport::call(dll.first, period2, memory_));
        if (calls == Calls::AllAndAFailedAllocation) {
            const testsupport::Request unreadable{"600001", 0, data::kDailyPeriod, bars_, 1, 2};
            now.outcomes.push_back(testsupport::call(dll.bigOrder, unreadable, memory_));
        }
        const char* text = dll.textBetween(source_.c_str(), "<A>", "</a>", nullptr);
        now.text = text ? text : "(null)";
        return now;
    }

    // Loads, calls and frees kCycles times; checks every answer against the
    // first cycle's and what is left of memory, handles and TLS slots.
    void cycle(Calls calls) {
        Answers first;
        std::size_t memoryAfterWarmUp = 0;
        std::uintptr_t handleAfterWarmUp = 0;
        std::uint32_t tlsSlotAfterWarmUp = 0;
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            Answers now;
            {
                hostkit::DataDll dll("DATA.dll");
                now = callAll(dll, calls);
            }
            ASSERT_EQ(GetModuleHandleA("DATA.dll"), nullptr) << "cycle " << cycle << ": the module stayed loaded";
            if (cycle == 0) {
                first = now;
                if (calls != Calls::None) {
                    ASSERT_EQ(first.outcomes[0].ret, 0);
                    ASSERT_EQ(first.outcomes[1].ret, 0);
                    ASSERT_EQ(first.text.size(), 16384u);
                }
                if (calls == Calls::AllAndAFailedAllocation) {
                    const testsupport::CallOutcome& refused = first.outcomes[3];
                    EXPECT_EQ(refused.ret, -1);
                    const std::vector<std::uint32_t> untouched(bars_.size(), hostkit::kUntouched);
                    EXPECT_TRUE(std::equal(untouched.begin(), untouched.end(), refused.slots.begin()))
                        << "a slot written";
                }
            }
            ASSERT_TRUE(now == first) << "cycle " << cycle << " answered otherwise than the first";
            if (cycle == kWarmUpCycles - 1) {
                memoryAfterWarmUp = testsupport::committedBytes();
                handleAfterWarmUp = testsupport::lowestFreeHandle();
                tlsSlotAfterWarmUp = testsupport::lowestFreeTlsSlot();
            }
        }
        const std::size_t memoryAtEnd = testsupport::committedBytes();
        const std::uintptr_t handleAtEnd = testsupport::lowestFreeHandle();
        const std::uint32_t tlsSlotAtEnd = testsupport::lowestFreeTlsSlot();
        std::printf("%d loads: committed bytes %zu after %d, %zu at the end; lowest free handle %#x and %#x, TLS "
                    "slot %u and %u\n",
                    kCycles, memoryAfterWarmUp, kWarmUpCycles, memoryAtEnd, static_cast<unsigned>(handleAfterWarmUp),
                    static_cast<unsigned>(handleAtEnd), tlsSlotAfterWarmUp, tlsSlotAtEnd);
        EXPECT_LT(memoryAtEnd, memoryAfterWarmUp + kMemoryBound);
        EXPECT_EQ(handleAtEnd, handleAfterWarmUp);
        EXPECT_EQ(tlsSlotAtEnd, tlsSlotAfterWarmUp);
    }

    std::vector<hostkit::Bar> bars_;
    hostkit::HostMemory memory_{1u << 20};
    const std::string source_ = "<a>" + std::string(16384, 'x') + "</A>";
};

TEST_F(LoadUnload, WithoutCallsNothingIsLeftBehind) { cycle(Calls::None); }

TEST_F(LoadUnload, WithCallsNothingIsLeftBehind) { cycle(Calls::All); }

TEST_F(LoadUnload, WithAFailedAllocationNothingIsLeftBehind) { cycle(Calls::AllAndAFailedAllocation); }

// Another plug-in's shared runtime loaded first: the module depends on no part
// of it, so a call whose memory runs out still returns -1 instead of ending
// the process.
TEST_F(LoadUnload, WithAForeignRuntimeLoadedFirst) {
    const char* unixPath = std::getenv("FOREIGN_RUNTIME_DLL");
    ASSERT_NE(unixPath, nullptr) << "FOREIGN_RUNTIME_DLL names the runtime DLL to load";
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    HMODULE runtime = LoadLibraryA(path.c_str());
    ASSERT_NE(runtime, nullptr) << "cannot load " << path;
    ASSERT_EQ(GetModuleHandleA("libgcc_s_dw2-1.dll"), runtime);
    cycle(Calls::AllAndAFailedAllocation);
    FreeLibrary(runtime);
}

}  // namespace
