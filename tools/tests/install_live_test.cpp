// statfile install under Wine, into the tree below this program's directory,
// while threads call ORDER on the file being replaced through the real
// DATA.dll beside it: every call sees the old bytes or the new, never a mix,
// never no file.
#include "hostkit/dll_client.h"
#include "hostkit/host_memory.h"
#include "hostkit/record_builder.h"
#include "tools/statfile/stat_install.h"
#include "tools/common/tool_files.h"
#include "hostkit/win_thread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kFirstDay = 19000;
constexpr int kBars = 150;

std::string exeDirectory() {
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    return path.substr(0, path.find_last_of('\\'));
}

// records days from kFirstDay on, each with orderValue1 = value.
std::vector<std::uint8_t> statFile(int records, std::uint8_t value) {
    std::vector<std::uint8_t> bytes(6, 0);
    for (int n = 0; n < records; ++n) {
        std::uint8_t r[28] = {};
        r[0] = static_cast<std::uint8_t>(kFirstDay + n);
        r[1] = static_cast<std::uint8_t>((kFirstDay + n) >> 8);
        r[2] = value;
        bytes.insert(bytes.end(), r, r + 28);
    }
    return bytes;
}

// What one ORDER call gave: 1 for the old file (100 records of 1), 2 for the
// new one (150 records of 2), 3 for a refusal, 4 for the new one read only as
// far as the old one's size, 0 for anything else (bytes of both files, say).
enum Seen { kOther, kOld, kNew, kRefused, kNewCutToOldSize, kKinds };
Seen callAndClassify(const hostkit::DataDll& dll) {
    hostkit::HostMemory memory(1u << 20);
    hostkit::RecordBuilder builder(memory);
    builder.code = std::string("600000");
    for (int i = 0; i < kBars; ++i) {
        hostkit::Bar b;
        b.time = (kFirstDay + i) * 86400;
        builder.bars.push_back(b);
    }
    builder.setParam(1, 1.0f);
    if (dll.order(builder.build()) != 0) return kRefused;
    const std::vector<std::uint32_t> slots = builder.results();
    bool old = true, fresh = true;
    for (int i = 0; i < kBars; ++i) {
        old = old && slots[i] == (i < 100 ? hostkit::floatBits(1) : hostkit::kUntouched);
        fresh = fresh && slots[i] == hostkit::floatBits(2);
    }
    bool prefix = true;
    for (int i = 0; i < kBars; ++i) prefix = prefix && slots[i] == (i < 100 ? hostkit::floatBits(2) : hostkit::kUntouched);
    return old ? kOld : fresh ? kNew : prefix ? kNewCutToOldSize : kOther;
}

// The host's data directory below this program, for the tests to fill.
class InstallLive : public testing::Test {
protected:
    // Whatever an earlier run left (one stopped midway) goes first.
    void SetUp() override {
        TearDown();
        CreateDirectoryA((exeDirectory() + "\\data").c_str(), nullptr);
    }
    void TearDown() override {
        std::filesystem::remove_all(exeDirectory() + "\\data");
        std::filesystem::remove_all(exeDirectory() + "\\" + statfile::kKeptFolder);
    }
};

TEST_F(InstallLive, CallsSeeTheOldBytesOrTheNewWhileFilesAreReplaced) {
    const std::string root = exeDirectory();
    const hostkit::DataDll dll(root + "\\DATA.dll");
    const std::vector<std::uint8_t> files[2] = {statFile(100, 1), statFile(kBars, 2)};
    const statfile::InstallResult first = statfile::installStatFile(root, "600000", false, files[0]);
    EXPECT_EQ(first.target, "data\\sh\\DAYSTAT\\600000.DAT");
    ASSERT_EQ(callAndClassify(dll), kOld);

    volatile LONG stop = 0;
    LONG seen[kKinds] = {};
    std::vector<std::unique_ptr<hostkit::Thread>> callers;
    for (int t = 0; t < 3; ++t)
        callers.push_back(std::make_unique<hostkit::Thread>([&] {
            while (!stop) InterlockedIncrement(&seen[callAndClassify(dll)]);
        }));
    // Each install waits for the next second, as the plug-in's cache needs;
    // here such a wait passes at once and moves the tools' clock on instead,
    // while short waits (for a reader to let go of the file) are real.
    static std::int64_t ahead = 0;
    toolsystem::fileCalls.now = [] { return toolsystem::kFileCalls.now() + ahead; };
    toolsystem::fileCalls.sleepMs = [](unsigned ms) {
        if (ms < 100) return toolsystem::kFileCalls.sleepMs(ms);
        ahead += static_cast<std::int64_t>(ms) * 1000000;
    };
    for (int k = 1; k <= 200; ++k) {
        // The shorter file loses records, so it goes in by force.
        const statfile::InstallResult r = statfile::installStatFile(root, "600000", false, files[k % 2], true);
        EXPECT_TRUE(r.replaced);
        EXPECT_EQ(r.old, files[(k + 1) % 2]) << k;
        ASSERT_FALSE(r.kept.empty()) << k;
        EXPECT_EQ(toolcommon::readFileBytes(r.kept), r.old) << k;
        EXPECT_EQ(toolcommon::readFileBytes(root + "\\data\\sh\\DAYSTAT\\600000.DAT"), files[k % 2]) << k;
        Sleep(k % 10 == 0 ? 5 : 0);
    }
    stop = 1;
    callers.clear();
    toolsystem::fileCalls = toolsystem::kFileCalls;
    EXPECT_EQ(seen[kOther], 0) << "calls that saw bytes of both files";
    EXPECT_EQ(seen[kRefused], 0) << "calls that found no file";
    EXPECT_GT(seen[kOld], 0);
    EXPECT_GT(seen[kNew], 0);
    // The plug-in sizes its read by what its stamp lookup saw: a file renamed
    // in between that lookup and the open is read only as far as the old
    // one's size, on that call alone (the stamp differs, so the next call reads
    // it again). No way of replacing the file can prevent that; it is counted,
    // not failed: seen[kNewCutToOldSize].
    // The content installed last, the 100 records (200 is even), is what a call sees now.
    EXPECT_EQ(callAndClassify(dll), kOld);
    // Nothing left beside it.
    const auto entries = toolcommon::listDirectory(root + "\\data\\sh\\DAYSTAT");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "600000.DAT");
}

TEST_F(InstallLive, RefusesWhatThePluginWouldRefuseAndLeavesTheOldFile) {
    const std::string root = exeDirectory();
    const std::string path = root + "\\data\\sz\\DAYSTAT\\000002.DAT";
    const std::vector<std::uint8_t> old = statFile(2, 7);
    EXPECT_FALSE(statfile::installStatFile(root, "000002", false, old).replaced);
    EXPECT_THROW(statfile::installStatFile(root, "000002", false, std::vector<std::uint8_t>(33, 1)), std::runtime_error);
    EXPECT_THROW(statfile::installStatFile(root, "399001", false, old), std::runtime_error);
    EXPECT_THROW(statfile::installStatFile(root, "0000\\2", false, old), std::runtime_error);
    EXPECT_THROW(statfile::installStatFile(root, "000002 (1)", false, old, true), std::runtime_error);
    EXPECT_THROW(statfile::installStatFile(root, "000002", false, statFile(1, 7)), std::runtime_error);
    EXPECT_EQ(toolcommon::readFileBytes(path), old);
    EXPECT_EQ(toolcommon::listDirectory(root + "\\data\\sz\\DAYSTAT").size(), 1u);
}

}  // namespace
