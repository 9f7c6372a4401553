// The tools' writes through the seam's table of calls: their order, what
// each call's failure leaves, a run that dies at each step and the run after
// it, the tree's lock, time stamps, modes, and files that are not regular.
#include "tools/common/leftovers.h"
#include "tools/common/tool_files.h"
#include "tools/common/tree_lock.h"
#include "tools/common/stat_check.h"
#include "tools/statfile/stat_install.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace toolcommon;
using toolsystem::fileCalls;
using toolsystem::FileInfo;
using toolsystem::Handle;
using toolsystem::kFileCalls;
using toolsystem::SysError;

// The run "dies" here: nothing of it runs any more but the closing of its
// handles, which the system does for a process that ends.
struct Killed {};

// Wraps the system's calls: logs each by name (and path, where it takes
// one), fails the one named fail, kills the run at the kill-th call named
// kill (before it acts, or after where killAfter), and keeps a clock of its
// own where fakeClock is set, which sleeping moves on.
struct Fake {
    std::vector<std::string> log;
    std::string fail;
    int failAt = 0;  // fail only the failAt-th call named fail; 0: every one
    int failSeen = 0;
    SysError error = toolsystem::kNoSpaceError;
    std::string kill;
    int killAt = 1;
    bool killAfter = false;
    bool dead = false;
    bool fakeClock = false;
    std::int64_t clock = 0;
    // replace fails as for a reader that holds the target, as Windows has it.
    bool heldTarget = false;
    std::map<std::string, int> seen;
};
Fake fake;

// Before a call: whether it is to fail; throws Killed where the run dies.
bool before(const char* name, const std::string& arg = std::string()) {
    if (fake.dead) return true;
    fake.log.push_back(arg.empty() ? std::string(name) : std::string(name) + " " + arg);
    if (fake.kill == name && ++fake.seen[name] == fake.killAt && !fake.killAfter) {
        fake.dead = true;
        throw Killed{};
    }
    return fake.fail == name && (fake.failAt == 0 || ++fake.failSeen == fake.failAt);
}
SysError after(const char* name, SysError result) {
    if (fake.kill == name && fake.seen[name] == fake.killAt && fake.killAfter) {
        fake.dead = true;
        throw Killed{};
    }
    return result;
}

const toolsystem::FileCalls kFakeCalls = [] {
    toolsystem::FileCalls c = kFileCalls;
    c.createNew = [](const std::string& p, Handle& h) {
        return before("createNew", p) ? fake.error : after("createNew", kFileCalls.createNew(p, h));
    };
    c.write = [](Handle h, const void* b, std::size_t n) { return before("write") ? fake.error : after("write", kFileCalls.write(h, b, n)); };
    c.flush = [](Handle h) { return before("flush") ? fake.error : after("flush", kFileCalls.flush(h)); };
    c.close = [](Handle h) {
        if (fake.dead) return kFileCalls.close(h);
        return before("close") ? (kFileCalls.close(h), fake.error) : after("close", kFileCalls.close(h));
    };
    c.copyAccess = [](Handle h, const FileInfo& like) {
        return before("copyAccess") ? fake.error : after("copyAccess", kFileCalls.copyAccess(h, like));
    };
    c.setWriteTime = [](Handle h, std::int64_t t) {
        return before("setWriteTime", std::to_string(t)) ? fake.error : after("setWriteTime", kFileCalls.setWriteTime(h, t));
    };
    c.replace = [](const std::string& from, const std::string& to) {
        if (before("replace", leafOf(from) + " " + leafOf(to))) return fake.error;
        if (fake.heldTarget && leftoverOf(leafOf(from)).kind == Leftover::Temp && !leafOf(to).empty() &&
            leftoverOf(leafOf(to)).kind == Leftover::None)
            return after("replace", toolsystem::kHeldError);
        return after("replace", kFileCalls.replace(from, to));
    };
    c.rename = [](const std::string& from, const std::string& to) {
        return before("rename", leafOf(from) + " " + leafOf(to)) ? fake.error : after("rename", kFileCalls.rename(from, to));
    };
    c.remove = [](const std::string& p) { return before("remove", leafOf(p)) ? fake.error : after("remove", kFileCalls.remove(p)); };
    c.flushFolder = [](const std::string& p) {
        return before("flushFolder", p) ? fake.error : after("flushFolder", kFileCalls.flushFolder(p));
    };
    c.openRead = [](const std::string& p, Handle& h) {
        return before("openRead", p) ? fake.error : after("openRead", kFileCalls.openRead(p, h));
    };
    c.openUpdate = [](const std::string& p, Handle& h) {
        return before("openUpdate", p) ? fake.error : after("openUpdate", kFileCalls.openUpdate(p, h));
    };
    c.read = [](Handle h, void* into, std::size_t want, std::size_t& got) {
        return before("read") ? fake.error : after("read", kFileCalls.read(h, into, want, got));
    };
    c.handleInfo = [](Handle h, FileInfo& out) {
        return before("handleInfo") ? fake.error : after("handleInfo", kFileCalls.handleInfo(h, out));
    };
    c.makeFolder = [](const std::string& p) {
        return before("makeFolder", p) ? fake.error : after("makeFolder", kFileCalls.makeFolder(p));
    };
    c.listFolder = [](const std::string& p, std::vector<toolsystem::FolderEntry>& out) {
        return before("listFolder", p) ? fake.error : after("listFolder", kFileCalls.listFolder(p, out));
    };
    c.lockHandle = [](Handle h) { return before("lockHandle") ? fake.error : after("lockHandle", kFileCalls.lockHandle(h)); };
    c.flushVolume = [](const std::string& p) {
        return before("flushVolume", p) ? fake.error : after("flushVolume", kFileCalls.flushVolume(p));
    };
    c.now = [] { return fake.fakeClock ? fake.clock : kFileCalls.now(); };
    c.sleepMs = [](unsigned ms) {
        if (fake.fakeClock)
            fake.clock += static_cast<std::int64_t>(ms) * 1000000;
        else
            kFileCalls.sleepMs(ms);
    };
    return c;
}();

class Seam : public testing::Test {
protected:
    void SetUp() override {
        fake = Fake();
        fileCalls = kFakeCalls;
        dir_ = fs::path("seam") / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fileCalls = kFileCalls; }

    std::string path(const std::string& name) const { return joinPath(dir_.string(), name); }
    std::string folder() const { return dir_.string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    // The log's entries of the calls named, in order.
    static std::vector<std::string> only(std::initializer_list<const char*> calls) {
        std::vector<std::string> out;
        for (const std::string& line : fake.log)
            for (const char* c : calls)
                if (line == c || line.rfind(std::string(c) + " ", 0) == 0) out.push_back(line);
        return out;
    }

    fs::path dir_;
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }
std::string textOf(const std::string& path) {
    const std::vector<std::uint8_t> b = readFileBytes(path);
    return std::string(b.begin(), b.end());
}
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(Seam, AReplaceWritesFlushesRenamesThenFlushesTheFolder) {
    put(path("a.DAT"), "old");
    const FileInfo inPlace = pathInfo(path("a.DAT"), false);
    ReplaceRules rules;
    rules.inPlace = &inPlace;
    fake.fakeClock = true;  // the new file's second is the old one's: no wait
    fake.clock = inPlace.writeTime;
    EXPECT_EQ(replaceDurably(path("a.DAT"), bytesOf("new bytes"), rules), "");
    const std::vector<std::string> order = only({"createNew", "write", "copyAccess", "flush", "close", "replace", "flushFolder"});
    EXPECT_EQ(textOf(path("a.DAT")), "new bytes");
    EXPECT_EQ(names(), std::vector<std::string>{"a.DAT"});
    ASSERT_EQ(order.size(), 7u) << testing::PrintToString(order);
    // Made beside the target, under a name of its own.
    const std::string temp = leafOf(order[0].substr(10));
    EXPECT_EQ(leftoverOf(temp).kind, Leftover::Temp);
    EXPECT_EQ(leftoverOf(temp).base, "a.DAT");
    EXPECT_EQ(order[0], "createNew " + path(temp));
    EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.end()),
              (std::vector<std::string>{"write", "copyAccess", "flush", "close", "replace " + temp + " a.DAT",
                                        "flushFolder " + folder()}));
}

// Each call failing in turn: an error naming the file and the system's
// reason, the old file whole, nothing left beside it.
TEST_F(Seam, EachFailingCallLeavesTheOldFileAndNoLeftover) {
    const std::string reason = reasonText(toolsystem::kNoSpaceError);
    struct Case {
        const char* call;
        std::string error;
    } cases[] = {
        {"createNew", "cannot write " + path("a.DAT") + ": " + reason},
        {"write", "cannot write " + path("a.DAT") + ": " + reason},
        {"copyAccess", "cannot write " + path("a.DAT") + ": " + reason},
        {"flush", "cannot write " + path("a.DAT") + ": " + reason},
        {"close", "cannot write " + path("a.DAT") + ": " + reason},
        {"replace", "cannot put the new file in place of " + path("a.DAT") + ": " + reason},
    };
    for (const Case& c : cases) {
        put(path("a.DAT"), "old");
        const FileInfo inPlace = pathInfo(path("a.DAT"), false);
        ReplaceRules rules;
        rules.inPlace = &inPlace;
        fake = Fake();
        fake.fakeClock = true;  // no real wait for the next second
        fake.fail = c.call;
        EXPECT_EQ(testsupport::errorText([&] { replaceDurably(path("a.DAT"), bytesOf("new"), rules); }), c.error) << c.call;
        EXPECT_EQ(textOf(path("a.DAT")), "old") << c.call;
        EXPECT_EQ(names(), std::vector<std::string>{"a.DAT"}) << c.call;
    }
    // The folder's flush comes after the rename: the new file is in place,
    // and the message says it may not last.
    fake = Fake();
    fake.fail = "flushFolder";
    EXPECT_EQ(testsupport::errorText([&] { replaceDurably(path("a.DAT"), bytesOf("new")); }),
              "cannot flush the folder of " + path("a.DAT") + ": " + reason +
                  "; the new file is in place but may not survive a power cut");
    EXPECT_EQ(textOf(path("a.DAT")), "new");
}

// The reads, folders and the lock, each call failing in turn: one line
// naming the file and the system's reason, and nothing left behind.
TEST_F(Seam, EachFailingCallOfReadsFoldersAndTheLockIsNamed) {
    const std::string reason = reasonText(toolsystem::kNoSpaceError);
    put(path("a.DAT"), "bytes");
    const std::string lock = path(kLockFileName);
    struct Case {
        const char* call;
        std::function<void()> run;
        std::string error;
    } cases[] = {
        {"openRead", [&] { readFileBytes(path("a.DAT")); }, "cannot open " + path("a.DAT") + ": " + reason},
        {"handleInfo", [&] { readFileBytes(path("a.DAT")); }, "cannot read " + path("a.DAT") + ": " + reason},
        {"read", [&] { readFileBytes(path("a.DAT")); }, "cannot read " + path("a.DAT") + ": " + reason},
        {"makeFolder", [&] { ensureFolder(path("new")); }, "cannot make " + path("new") + ": " + reason},
        {"flushFolder", [&] { ensureFolder(path("new2")); }, "cannot flush the folder of " + path("new2") + ": " + reason},
        {"listFolder", [&] { listDirectory(folder()); }, "cannot list " + folder() + ": " + reason},
        {"createNew", [&] { TreeLock l(folder(), 0, [](const std::string&) {}); }, "cannot make " + lock + ": " + reason},
        {"write", [&] { TreeLock l(folder(), 0, [](const std::string&) {}); }, "cannot write " + lock + ": " + reason},
    };
    for (const Case& c : cases) {
        fake = Fake();
        fake.fail = c.call;
        EXPECT_EQ(testsupport::errorText(c.run), c.error) << c.call;
        EXPECT_FALSE(fs::exists(lock)) << c.call;
    }
    // A lock in place that cannot be opened or locked is a holder that
    // cannot be told: waited for, never taken over.
    put(lock, "statfile lock\nhost: " + fileCalls.hostName() + "\npid: 99999\nstarted: 2024-12-25 09:30:00 UTC\n");
    for (const char* call : {"openUpdate", "lockHandle"}) {
        fake = Fake();
        fake.fail = call;
        fake.fakeClock = true;
        EXPECT_NE(testsupport::errorText<LockUnavailable>([&] { TreeLock l(folder(), 1, [](const std::string&) {}); }).find(" is locked by "),
                  std::string::npos)
            << call;
        EXPECT_TRUE(fs::exists(lock)) << call;
    }
}

// A temporary name that exists already (another run drew it) is drawn again,
// never opened: the other run's bytes stay its own.
TEST_F(Seam, ATemporaryNameTakenIsDrawnAgain) {
    static int clashes;
    clashes = 2;
    fileCalls.createNew = [](const std::string& p, Handle& h) {
        return clashes-- > 0 ? toolsystem::kExistsError : kFileCalls.createNew(p, h);
    };
    replaceDurably(path("a.DAT"), bytesOf("new"));
    EXPECT_EQ(textOf(path("a.DAT")), "new");
    clashes = 10;
    EXPECT_NE(testsupport::errorText([&] { replaceDurably(path("a.DAT"), bytesOf("newer")); }).find("cannot write"), std::string::npos);
    EXPECT_EQ(textOf(path("a.DAT")), "new");
}

// Where a reader holds the target (Windows), the old file is moved aside:
// a run killed before or after each step, then the next run's recovery,
// leaves the old file or the new one whole, and nothing beside it.
TEST_F(Seam, AMoveAsideCutShortAtAnyStepIsPutRight) {
    struct Case {
        const char* call;
        int at;
        bool afterIt;
        const char* left;  // what the file holds after recovery
    } cases[] = {
        {"rename", 1, false, "old"},  // before the old file moves aside
        {"rename", 1, true, "old"},   // moved aside, the new one not yet in
        {"rename", 2, false, "old"},
        {"rename", 2, true, "new"},   // the new one in, the old one still aside
        {"remove", 1, false, "new"},
        {"remove", 1, true, "new"},
        {"", 0, false, "new"},        // not cut short
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.call) + " " + std::to_string(c.at) + (c.afterIt ? " after" : " before");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        put(path("a.DAT"), "old");
        fake = Fake();
        fake.heldTarget = true;
        fake.fakeClock = true;
        fake.kill = c.call;
        fake.killAt = c.at;
        fake.killAfter = c.afterIt;
        try {
            replaceDurably(path("a.DAT"), bytesOf("new"));
            EXPECT_STREQ(c.call, "") << label;
        } catch (const Killed&) {
        }
        // It waited for the reader first, then went aside.
        EXPECT_FALSE(only({"rename"}).empty()) << label;
        fake = Fake();
        recoverFolder(folder());
        EXPECT_EQ(names(), std::vector<std::string>{"a.DAT"}) << label;
        EXPECT_EQ(textOf(path("a.DAT")), c.left) << label;
    }
}

TEST_F(Seam, RecoveryPutsBackOnlyWhatNoFileReplaced) {
    put(path("a.DAT"), "new");
    put(path("a.DAT.00112233445566ff.aside"), "replaced");
    put(path("b.DAT.0011223344556677.aside"), "older");
    put(path("b.DAT.8899aabbccddeeff.aside"), "newest");
    fs::last_write_time(path("b.DAT.0011223344556677.aside"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    put(path("c.DAT.0123456789abcdef.tmp"), "half");
    put(path("c.DAT.4711.new.4711.partial"), "half");  // an earlier version's
    put(path("d.DAT.4711.old"), "earlier");
    put(path("notes.tmp"), "the user's");
    const std::vector<std::string> done = recoverFolder(folder());
    EXPECT_EQ(names(), (std::vector<std::string>{"a.DAT", "b.DAT", "d.DAT", "notes.tmp"}));
    EXPECT_EQ(textOf(path("a.DAT")), "new");
    EXPECT_EQ(textOf(path("b.DAT")), "newest");
    EXPECT_EQ(textOf(path("d.DAT")), "earlier");
    EXPECT_EQ(done.size(), 6u);
    // Only the leftovers of one file, where a run writes one file.
    put(path("e.DAT.0123456789abcdef.tmp"), "x");
    put(path("f.DAT.0123456789abcdef.tmp"), "x");
    recoverFolder(folder(), "e.DAT");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.DAT", "b.DAT", "d.DAT", "f.DAT.0123456789abcdef.tmp", "notes.tmp"}));
}

TEST(Leftovers, NamesAreKnownByTheirShapeAlone) {
    struct Case {
        const char* name;
        Leftover kind;
        const char* base;
    } cases[] = {
        {"600000.DAT.0123456789abcdef.tmp", Leftover::Temp, "600000.DAT"},
        {"600000.DAT.0123456789abcdef.aside", Leftover::Aside, "600000.DAT"},
        {"out.DAT.12.partial", Leftover::Temp, "out.DAT"},
        {"600000.DAT.12.new", Leftover::Temp, "600000.DAT"},
        {"600000.DAT.12.new.12.partial", Leftover::Temp, "600000.DAT"},
        {"600000.DAT.12.old", Leftover::Aside, "600000.DAT"},
        {"statfile.lock", Leftover::Lock, ""},
        {"600000.DAT", Leftover::None, ""},
        {"600000.DAT.tmp", Leftover::None, ""},
        {"600000.DAT.0123456789ABCDEF.tmp", Leftover::None, ""},
        {"600000.DAT.x1.old", Leftover::None, ""},
        {".12.new", Leftover::None, ""},
    };
    for (const Case& c : cases) {
        const LeftoverName l = leftoverOf(c.name);
        EXPECT_EQ(l.kind, c.kind) << c.name;
        EXPECT_EQ(l.base, c.base) << c.name;
    }
    const std::string a = leftoverName("x.DAT", Leftover::Temp), b = leftoverName("x.DAT", Leftover::Temp);
    EXPECT_NE(a, b);
    EXPECT_EQ(leftoverOf(a).kind, Leftover::Temp);
    EXPECT_EQ(leftoverOf(leftoverName("x.DAT", Leftover::Aside)).base, "x.DAT");
}

// The plug-in's cache needs a last-write second other than the old file's;
// the new file gets it by a wait for the next second, never a date ahead.
TEST_F(Seam, ANewFileSharingTheOldOnesSecondWaitsForTheNext) {
    struct Case {
        std::int64_t oldAt, newAt;  // nanoseconds into the test's clock
        bool waits;
    } cases[] = {
        {5000000000, 5300000000, true},    // the same second
        {5999999999, 5000000000, true},
        {4900000000, 5300000000, false},   // the second before
        {9000000000, 5300000000, false},   // an old file dated ahead: its second differs already
    };
    for (const Case& c : cases) {
        put(path("a.DAT"), "old");
        FileInfo inPlace = pathInfo(path("a.DAT"), false);
        inPlace.writeTime = c.oldAt;
        ReplaceRules rules;
        rules.inPlace = &inPlace;
        fake = Fake();
        fake.fakeClock = true;
        fake.clock = c.newAt;
        fileCalls.handleInfo = [](Handle h, FileInfo& out) {
            const SysError e = kFileCalls.handleInfo(h, out);
            out.writeTime = fake.clock;
            return e;
        };
        replaceDurably(path("a.DAT"), bytesOf("new"), rules);
        const std::vector<std::string> set = only({"setWriteTime"});
        if (!c.waits) {
            EXPECT_TRUE(set.empty()) << c.oldAt;
            EXPECT_EQ(fake.clock, c.newAt);
            continue;
        }
        ASSERT_EQ(set.size(), 1u) << c.oldAt;
        const std::int64_t newWriteTime = std::stoll(set[0].substr(13));
        // Dated now, after the wait: in the next second, not ahead of the clock.
        EXPECT_EQ(newWriteTime, fake.clock) << c.oldAt;
        EXPECT_EQ(newWriteTime / 1000000000, c.newAt / 1000000000 + 1) << c.oldAt;
        fileCalls.handleInfo = kFileCalls.handleInfo;
    }
}

// An install that fails on a full or read-only disk: the error names the
// disk's fault and its fix, keeps the system's code for the batch to tell it
// from a fault of one file, and speaks of an old file left as it was only
// where it still is: a folder's flush that fails after the rename leaves the new one.
TEST_F(Seam, AnInstallOntoAFullOrReadOnlyDiskSaysWhatIsLeft) {
    fs::create_directories(dir_ / "data" / "sh" / "DAYSTAT");
    const std::string target = joinPath(joinPath(joinPath(joinPath(folder(), "data"), "sh"), "DAYSTAT"), "600000.DAT");
    std::vector<std::uint8_t> file(6, 0);
    file.resize(34, 0);
    file[6] = 100;
    struct Case {
        const char* call;  // the one that fails
        SysError error;
        const char* fault;
        bool inPlace;
    } cases[] = {
        {"write", toolsystem::kNoSpaceError, "the disk is full: free some space on it", false},
        {"write", toolsystem::kNoSpaceError, "the disk is full: free some space on it", true},
        {"write", toolsystem::kReadOnlyError, "the file system is mounted read-only", false},
        {"flushFolder", toolsystem::kNoSpaceError, "the disk is full: free some space on it", true},
    };
    for (const Case& c : cases) {
        fs::remove(target);
        std::vector<std::uint8_t> old = file;
        old.resize(6);
        if (c.inPlace) put(target, std::string(old.begin(), old.end()));
        fake = Fake();
        fake.fakeClock = true;
        SysError caught = 0;
        std::string error;
        {
            statfile::TreeInstall tree(folder(), 0, [](const std::string&) {});
            fake.fail = c.call;  // the lock taken
            fake.error = c.error;
            error = testsupport::errorText([&] {
                try {
                    tree.install("600000", false, file);
                } catch (const FileError& e) {
                    caught = e.error;
                    throw;
                }
            });
        }
        const bool renamed = std::string(c.call) == "flushFolder";
        const std::string label = std::string(c.call) + ": " + toolsystem::errorText(c.error) + (c.inPlace ? " over a file" : " as a new file");
        EXPECT_EQ(caught, c.error) << label;
        const std::string failed = renamed ? "cannot flush the folder of " : "cannot write ";
        EXPECT_EQ(error.rfind(failed + target + ": " + toolsystem::errorText(c.error) + "; " + c.fault, 0), 0u) << error;
        const bool saysOld = error.find("the old file is left as it was") != std::string::npos;
        EXPECT_EQ(saysOld, c.inPlace && !renamed) << error;
        EXPECT_EQ(pathKind(target) == PathKind::File, c.inPlace) << label;
        if (c.inPlace) EXPECT_EQ(readFileBytes(target), renamed ? file : old) << label;
        EXPECT_EQ(names(), std::vector<std::string>{"data"}) << label;
    }
}

TEST_F(Seam, AKeptCopyIsDurableBeforeTheFileItKeepsIsReplaced) {
    fs::create_directories(dir_ / "data" / "sh" / "DAYSTAT");
    std::vector<std::uint8_t> old(6, 0), fresh(6, 0);
    for (std::uint16_t day : {100, 101, 102}) {
        std::vector<std::uint8_t> r(28, 0);
        r[0] = static_cast<std::uint8_t>(day);
        old.insert(old.end(), r.begin(), r.end());
        r[2] = 9;  // other values for the same days: a rewrite, which is kept
        fresh.insert(fresh.end(), r.begin(), r.end());
    }
    const std::string target = joinPath(joinPath(joinPath(joinPath(folder(), "data"), "sh"), "DAYSTAT"), "600000.DAT");
    replaceDurably(target, old);
    fake = Fake();
    fake.fakeClock = true;
    fake.clock = 1000000000;
    const statfile::InstallResult r = statfile::TreeInstall(folder(), 0, [](const std::string&) {}).install("600000", false, fresh);
    ASSERT_FALSE(r.kept.empty());
    EXPECT_EQ(readFileBytes(r.kept), old);
    EXPECT_EQ(readFileBytes(target), fresh);
    const std::vector<std::string> order = only({"flush", "replace", "flushFolder"});
    const auto at = [&](const std::string& line) { return std::find(order.begin(), order.end(), line) - order.begin(); };
    const std::string keptFolder = parentOf(r.kept);
    const auto keptIn = at("flushFolder " + keptFolder);
    // The last rename onto a 600000.DAT: the target's (the copy has that name too).
    const auto replaced = order.rend() - std::find_if(order.rbegin(), order.rend(), [](const std::string& l) {
                              return l.rfind("replace ", 0) == 0 && l.size() > 11 && l.compare(l.size() - 11, 11, " 600000.DAT") == 0;
                          }) - 1;
    ASSERT_LT(keptIn, static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(keptIn, replaced);
    // Folders made for the copy are flushed into their parents too.
    EXPECT_LT(at("flushFolder " + parentOf(keptFolder)), replaced);
}

// Many files replaced as one: every new file written beside its target, all
// made durable together (one flush of the file system where the system has
// it, each file's own where not) before any is renamed in, then the renames,
// then their folder.
TEST_F(Seam, ABatchMakesEveryFileDurableBeforeAnyIsRenamedIn) {
    put(path("a.DAT"), "old a");
    put(path("b.DAT"), "old b");
    {
        ReplaceBatch batch;
        batch.stage(path("a.DAT"), bytesOf("new a"));
        batch.stage(path("b.DAT"), bytesOf("new b"));
        EXPECT_EQ(textOf(path("a.DAT")), "old a");
        EXPECT_EQ(names().size(), 4u) << testing::PrintToString(names());
        const std::vector<ReplaceBatch::Done> done = batch.commit();
        ASSERT_EQ(done.size(), 2u);
        EXPECT_EQ(done[0].path, path("a.DAT"));
        EXPECT_EQ(done[1].path, path("b.DAT"));
        EXPECT_TRUE(done[0].error.empty() && done[1].error.empty()) << done[0].error << done[1].error;
    }
    EXPECT_EQ(textOf(path("a.DAT")), "new a");
    EXPECT_EQ(textOf(path("b.DAT")), "new b");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.DAT", "b.DAT"}));
    std::vector<std::string> order;
    for (const std::string& line : only({"flush", "flushVolume", "flushFolder", "replace"}))
        order.push_back(line.rfind("replace ", 0) == 0 ? "replace " + line.substr(line.rfind(' ') + 1) : line);
    const std::vector<std::string> want = toolsystem::kFlushesVolume
        ? std::vector<std::string>{"flushVolume " + folder(), "replace a.DAT", "replace b.DAT", "flushVolume " + folder()}
        : std::vector<std::string>{"flush", "flush", "replace a.DAT", "replace b.DAT", "flushFolder " + folder()};
    EXPECT_EQ(order, want);

    // Staged and never committed: gone, the files in place as they were.
    {
        ReplaceBatch batch;
        batch.stage(path("a.DAT"), bytesOf("newer a"));
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a.DAT", "b.DAT"}));
    EXPECT_EQ(textOf(path("a.DAT")), "new a");
}

// A flush that fails puts no file in place; a rename that fails leaves the
// others in; a folder's flush that fails says the files may not last.
TEST_F(Seam, ABatchTellsWhatBecameOfEachFile) {
    const std::string reason = reasonText(toolsystem::kNoSpaceError);
    struct Case {
        const char* call;
        int at;
        const char* a;  // what a.DAT holds after
        const char* b;
        std::string errorA, errorB;
    } cases[] = {
        {toolsystem::kFlushesVolume ? "flushVolume" : "flush", 1, "old a", "old b",
         toolsystem::kFlushesVolume ? "cannot flush the new bytes of " + path("a.DAT") + ": " + reason : "",
         toolsystem::kFlushesVolume ? "cannot flush the new bytes of " + path("b.DAT") + ": " + reason : ""},
        {"replace", 1, "old a", "new b", "cannot put the new file in place of " + path("a.DAT") + ": " + reason, ""},
        {toolsystem::kFlushesVolume ? "flushVolume" : "flushFolder", toolsystem::kFlushesVolume ? 2 : 1, "new a", "new b",
         "cannot flush the folder of " + path("a.DAT") + ": " + reason + "; the new file is in place but may not survive a power cut",
         "cannot flush the folder of " + path("b.DAT") + ": " + reason + "; the new file is in place but may not survive a power cut"},
    };
    for (const Case& c : cases) {
        put(path("a.DAT"), "old a");
        put(path("b.DAT"), "old b");
        fake = Fake();
        ReplaceBatch batch;
        batch.stage(path("a.DAT"), bytesOf("new a"));
        // Each file flushed as it is staged, where the system flushes no file system at once: a's flush fails.
        if (!toolsystem::kFlushesVolume && std::string(c.call) == "flush") {
            fake.fail = "flush";
            EXPECT_NE(testsupport::errorText([&] { batch.stage(path("b.DAT"), bytesOf("new b")); }), "no error");
            fake.fail.clear();
            const auto done = batch.commit();
            ASSERT_EQ(done.size(), 1u);
            EXPECT_EQ(textOf(path("a.DAT")), "new a");
            EXPECT_EQ(textOf(path("b.DAT")), "old b");
            EXPECT_EQ(names(), (std::vector<std::string>{"a.DAT", "b.DAT"}));
            continue;
        }
        batch.stage(path("b.DAT"), bytesOf("new b"));
        fake.fail = c.call;
        fake.failAt = c.at;
        const auto done = batch.commit();
        ASSERT_EQ(done.size(), 2u) << c.call;
        EXPECT_EQ(done[0].error, c.errorA) << c.call;
        EXPECT_EQ(done[1].error, c.errorB) << c.call;
        EXPECT_EQ(textOf(path("a.DAT")), c.a) << c.call;
        EXPECT_EQ(textOf(path("b.DAT")), c.b) << c.call;
        EXPECT_EQ(names(), (std::vector<std::string>{"a.DAT", "b.DAT"})) << c.call;
    }
}

TEST_F(Seam, OnlyRegularFilesAreReadWithinTheirBound) {
    put(path("big.DAT"), std::string(100, 'x'));
    EXPECT_EQ(readFileBytes(path("big.DAT"), {100, "as much as fits"}).size(), 100u);
    EXPECT_EQ(testsupport::errorText([&] { readFileBytes(path("big.DAT"), {99, "as much as fits"}); }),
              path("big.DAT") + " holds more than 99 bytes, as much as fits: not read");
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
    fs::create_symlink("/dev/zero", path("zero.DAT"));
    EXPECT_EQ(testsupport::errorText([&] { readFileBytes(path("zero.DAT"), kStatFileLimit); }),
              path("zero.DAT") + " is a device, not a regular file: not read");
    ASSERT_EQ(mkfifo(path("fifo.DAT").c_str(), 0600), 0);
    // Refused at once: no writer is waited for.
    EXPECT_EQ(testsupport::errorText([&] { readFileBytes(path("fifo.DAT")); }), path("fifo.DAT") + " is a FIFO, not a regular file: not read");
    EXPECT_EQ(testsupport::errorText([&] { replaceDurably(path("fifo.DAT"), bytesOf("x")); }),
              path("fifo.DAT") + " is a FIFO, not a regular file: nothing written");
#endif
    EXPECT_EQ(testsupport::errorText([&] { readFileBytes(device); }), device + " is a device, not a regular file: not read");
}

#ifndef _WIN32
// Mode, owner and group of the file replaced, where the run may set them
// (the owner as root, which CI is).
TEST_F(Seam, AReplacedFileKeepsItsModeOwnerAndGroup) {
    for (const unsigned mode : {0600u, 0444u, 0640u, 0755u}) {
        put(path("a.DAT"), "old");
        ASSERT_EQ(chmod(path("a.DAT").c_str(), mode), 0);
        const bool root = geteuid() == 0;
        if (root) ASSERT_EQ(chown(path("a.DAT").c_str(), 4242, 4343), 0);
        const FileInfo inPlace = pathInfo(path("a.DAT"), false);
        ReplaceRules rules;
        rules.inPlace = &inPlace;
        fake.fakeClock = true;
        replaceDurably(path("a.DAT"), bytesOf("new"), rules);
        const FileInfo now = pathInfo(path("a.DAT"), false);
        EXPECT_EQ(now.mode, mode);
        if (root) {
            EXPECT_EQ(now.owner, 4242);
            EXPECT_EQ(now.group, 4343);
        }
        EXPECT_EQ(textOf(path("a.DAT")), "new");
    }
}
#endif

// The tree's lock: a second holder waits and is refused, naming the first;
// a dead run's lock of this machine is taken over, another machine's never.
TEST_F(Seam, OneHolderOfATreeAtATime) {
    std::vector<std::string> notes;
    const auto note = [&](const std::string& line) { notes.push_back(line); };
    const std::string lockPath = path(kLockFileName);
    {
        const TreeLock first(folder(), 0, note);
        EXPECT_EQ(first.path(), lockPath);
        fake.fakeClock = true;  // the wait, without waiting
        const std::string holder = "statfile (pid " + std::to_string(fileCalls.processId()) + " on " + fileCalls.hostName();
        const std::string refusal = testsupport::errorText<LockUnavailable>([&] { TreeLock second(folder(), 5, note); });
        EXPECT_EQ(refusal.rfind(folder() + " is locked by " + holder + ", since ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("; waited 5 s: try again when it has finished"), std::string::npos) << refusal;
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].rfind("waiting for " + lockPath + ", held by " + holder, 0), 0u) << notes[0];
        EXPECT_EQ(lockHolderText(lockPath).rfind(holder, 0), 0u);
    }
    EXPECT_EQ(names(), std::vector<std::string>{});

    struct Case {
        std::string text;
        std::int64_t age;  // seconds since the file was written
        bool takenOver;
    } cases[] = {
        {"statfile lock\nhost: " + fileCalls.hostName() + "\npid: 99999\nstarted: 2024-12-25 09:30:00 UTC\n", 0, true},
        {"statfile lock\nhost: another-machine\npid: 7\nstarted: 2024-12-25 09:30:00 UTC\n", 3600, false},
        {"statfile lock\nhost: ", 1, false},  // being written
        {"statfile lock\nhost: ", 60, true},  // its writer died making it
    };
    for (const Case& c : cases) {
        put(lockPath, c.text);
        notes.clear();
        fake = Fake();
        fake.fakeClock = true;
        fake.clock = pathInfo(lockPath, false).writeTime + c.age * 1000000000;
        const std::string error = testsupport::errorText<LockUnavailable>([&] { TreeLock taken(folder(), 1, note); });
        if (c.takenOver) {
            EXPECT_EQ(error, "no error") << c.text;
            ASSERT_EQ(notes.size(), 1u) << c.text;
            EXPECT_EQ(notes[0].rfind("took over " + lockPath + ", the lock of ", 0), 0u) << notes[0];
            if (c.text.find("started") == std::string::npos) {
                EXPECT_EQ(notes[0], "took over " + lockPath + ", the lock of a run that never finished taking it, which no longer runs");
            }
            EXPECT_EQ(names(), std::vector<std::string>{}) << c.text;
        } else {
            EXPECT_NE(error, "no error") << c.text;
            EXPECT_TRUE(fs::exists(lockPath)) << c.text;
        }
    }
    put(lockPath, "statfile lock\nhost: ");
    fake.clock = pathInfo(lockPath, false).writeTime;
    EXPECT_EQ(testsupport::errorText<LockUnavailable>([&] { TreeLock taken(folder(), 1, note); }),
              folder() + " is locked by a run that is taking it now; waited 1 s: try again when it has finished");
    put(lockPath, "statfile lock\nhost: another-machine\npid: 7\nstarted: 2024-12-25 09:30:00 UTC\n");
    EXPECT_EQ(testsupport::errorText<LockUnavailable>([&] { TreeLock taken(folder(), 1, note); }),
              folder() + " is locked by statfile (pid 7 on another-machine, since 2024-12-25 09:30:00 UTC); waited 1 s: " +
                  "if no statfile runs there any more, remove " + lockPath);
}

TEST(TreeLockFolder, AFileInADataTreeTakesTheHostsLock) {
    const std::string s(1, toolsystem::kPathSeparator);
    struct Case {
        std::string path, folder;
    } cases[] = {
        {"host/data/sh/DAYSTAT/600000.DAT", "host"},
        {"host/Data/SZ/daystat/000001.DAT", "host"},
        {"data/sh/DAYSTAT/600000.DAT", "."},
        {"out/600000.DAT", "out"},
        {"600000.DAT", "."},
        {"host/data/DAYSTAT/600000.DAT", "host/data/DAYSTAT"},
        {"/data/sh/DAYSTAT/600000.DAT", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(lockFolderFor(c.path), c.folder) << c.path;
}

}  // namespace
