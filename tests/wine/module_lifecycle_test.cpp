// Loading and freeing DATA.dll again and again, as a host does that unloads
// plug-ins between sessions: every load starts afresh with an empty cache, and
// every unload gives back what the module held. What each load sees: the cache
// of a fresh load, the data tree below the program and not below the DLL, the
// heap after a large cached file. stress.wine_load_unload counts what a
// thousand cycles leave behind (memory, handles, TLS slots), a failed
// allocation and another runtime loaded first included.
#include "tests/support/e2e_support.h"

using namespace testsupport;

namespace {

Slots bigOrderSlots(hostkit::DataDll& d, const std::string& code, const std::vector<std::int32_t>& days) {
    DailyRequest q(code, days);
    q.record.setParam(1, 1.0f);
    q.record.setParam(2, 1.0f);
    callIndicator(d.bigOrder, q.build());
    return q.record.results();
}

TEST(ModuleLifecycle, LoadCallAndFreeTwoHundredTimes) {
    // A large file, so that a cache left behind at unload shows in the heap.
    std::vector<testsupport::StatRecord> records;
    for (int n = 0; n < 20000; ++n) records.push_back(distinctRecord(static_cast<std::uint16_t>(1000 + n), n));
    writeFile(statPath(kSh, "600600"), statBytes(records));
    const std::vector<std::int32_t> days = {1000, 1001, 20999};
    const Slots expected = {bigSlot(records[0], 0), bigSlot(records[1], 0), bigSlot(records[19999], 0)};

    auto cycle = [&](int i) {
        hostkit::DataDll d(dllPath());
        if (i % 4 == 3) return;  // loaded and freed without a call
        EXPECT_EQ(bigOrderSlots(d, "600600", days), expected) << "cycle " << i;
        const std::string source = "<" + std::to_string(i) + ">" + std::string(2000, 'v') + "</>";
        const char* text = callTextOf(d.textBetween, source.c_str(), ">", "</", nullptr);
        EXPECT_EQ(text ? std::string(text) : "(null)", std::string(2000, 'v')) << "cycle " << i;
    };
    cycle(0);
    const std::uint64_t before = heapBytesInUse();
    for (int i = 1; i <= 200; ++i) {
        cycle(i);
        ASSERT_EQ(GetModuleHandleA("DATA.dll"), nullptr) << "still loaded after cycle " << i;
    }
    const std::uint64_t after = heapBytesInUse();
    // Whatever a load kept past its unload adds up here: the cached 560 kB file
    // would add 80 MB.
    EXPECT_LT(after, before + 1024 * 1024) << "heap grew from " << before << " to " << after << " bytes";
}

TEST(ModuleLifecycle, EachLoadStartsWithAnEmptyCache) {
    const std::string path = statPath(kSh, "600601");
    const testsupport::StatRecord a = distinctRecord(19000, 1), b = distinctRecord(19000, 2), c = distinctRecord(19000, 3);
    const FILETIME t = fileTime(2024, 5, 1, 8, 0, 0);
    writeFile(path, statBytes({a}), t);
    {
        hostkit::DataDll d(dllPath());
        EXPECT_EQ(bigOrderSlots(d, "600601", {19000}), Slots{bigSlot(a, 0)});
        writeFile(path, statBytes({b}), t);
        EXPECT_EQ(bigOrderSlots(d, "600601", {19000}), Slots{bigSlot(a, 0)}) << "cached within the second";
    }
    hostkit::DataDll d(dllPath());
    EXPECT_EQ(bigOrderSlots(d, "600601", {19000}), Slots{bigSlot(b, 0)}) << "a fresh load reads the disk";
    writeFile(path, statBytes({c}), t);
    EXPECT_EQ(bigOrderSlots(d, "600601", {19000}), Slots{bigSlot(b, 0)}) << "and caches again";
}

// The data tree lies below the host's executable, wherever the host keeps its
// plug-ins: here a copy of the DLL in a directory of its own, with a data tree
// of its own that must not be read.
TEST(ModuleLifecycle, TheDataTreeIsFoundBelowTheProgramNotBelowTheDll) {
    const std::string pluginDir = runDir() + "\\plugins";
    makeDirectories(pluginDir);
    ASSERT_TRUE(CopyFileA(dllPath().c_str(), (pluginDir + "\\DATA.dll").c_str(), FALSE));
    const testsupport::StatRecord mine = distinctRecord(19000, 11), decoy = distinctRecord(19000, 12);
    writeFile(statPath(kSh, "600602"), statBytes({mine}));
    writeFile(pluginDir + "\\data\\sh\\DAYSTAT\\600602.DAT", statBytes({decoy}));
    hostkit::DataDll d(pluginDir + "\\DATA.dll");
    EXPECT_EQ(bigOrderSlots(d, "600602", {19000}), Slots{bigSlot(mine, 0)});
}

}  // namespace
