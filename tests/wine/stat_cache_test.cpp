// The one-entry cache of the last statistics file, seen from outside: a call
// uses the cached bytes exactly when the path and the file's last-write time,
// to the whole second in local time, match those of the cached file.
#include "e2e_support.h"

namespace e2e {
namespace {

constexpr std::int32_t D = 19500;

// One content of a file: two records, and the slots BIGORDER (1, 1) fills from them.
struct Content {
    Bytes bytes;
    Slots slots;
    explicit Content(std::uint32_t seed) {
        const StatRecord a = distinctRecord(D, seed), b = distinctRecord(D + 1, seed + 1000);
        bytes = statBytes({a, b});
        slots = {bigSlot(a, 0), bigSlot(b, 0)};
    }
};

const Slots kUntouched = {U, U};

// The slots of a BIGORDER (1, 1) call over bars on the two days; kUntouched when refused.
Slots call(const std::string& code, bool index = false) {
    DailyRequest q(code, {D, D + 1}, index);
    q.record.setParam(1, 1.0f);
    q.record.setParam(2, 1.0f);
    const std::int32_t result = bigOrder(q);
    EXPECT_TRUE(q.record.guardsIntact());
    EXPECT_EQ(result == -1, q.record.results() == kUntouched) << "a refusal writes nothing";
    return q.record.results();
}

const FILETIME T1 = fileTime(2024, 3, 1, 10, 0, 0, 100);
const FILETIME T2 = fileTime(2024, 3, 1, 11, 0, 0, 100);

class StatCache : public ::testing::Test {
protected:
    void SetUp() override {
        static int tests = 0;
        test_ = ++tests;
    }
    // Each test its own instruments, so nothing another test cached can hit.
    std::string code(int k) const {
        const std::string n = std::to_string(1000 + test_ * 10 + k);
        return "60" + n;
    }

private:
    int test_ = 0;
};

TEST_F(StatCache, ARewriteWithNewContentAndANewTimeIsSeen) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(1), b(2);
    writeFile(path, a.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
    EXPECT_EQ(call(x), a.slots);
    writeFile(path, b.bytes, plus(T1, 10000000));
    EXPECT_EQ(call(x), b.slots);
}

TEST_F(StatCache, ARewriteWithinTheSameSecondIsNotSeen) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(3), b(4);
    writeFile(path, a.bytes, T1);  // 10:00:00.1
    EXPECT_EQ(call(x), a.slots);
    writeFile(path, b.bytes, T1);
    EXPECT_EQ(call(x), a.slots) << "same time";
    setLastWrite(path, plus(T1, 8000000));  // 10:00:00.9
    EXPECT_EQ(call(x), a.slots) << "same whole second";
    setLastWrite(path, plus(T1, 10000000));  // 10:00:01.1
    EXPECT_EQ(call(x), b.slots);
}

TEST_F(StatCache, TheStampIsCutToTheSecondNotRounded) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(5), b(6);
    const FILETIME late = fileTime(2024, 3, 1, 10, 0, 0, 900);
    writeFile(path, a.bytes, late);
    EXPECT_EQ(call(x), a.slots);
    writeFile(path, b.bytes, plus(late, 2000000));  // 10:00:01.1, 0.2 s later
    EXPECT_EQ(call(x), b.slots);
}

TEST_F(StatCache, ANewTimeWithTheSameContentLeavesTheCachedStampAsItWas) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(7), b(8);
    writeFile(path, a.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
    setLastWrite(path, T2);
    EXPECT_EQ(call(x), a.slots);  // read again from disk: the same bytes
    // The cache still holds T1: new content under T1 is taken for the cached file ...
    writeFile(path, b.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
    // ... and under T2 it is not.
    setLastWrite(path, T2);
    EXPECT_EQ(call(x), b.slots);
}

TEST_F(StatCache, AFileHeldOpenForWritingIsServedFromTheCacheOrRefused) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(9);
    writeFile(path, a.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(call(x), a.slots) << "the stamp matches: the file is not opened";
    const FILETIME later = T2;
    ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &later));
    EXPECT_EQ(call(x), kUntouched) << "a miss must open the file, which the writer holds";
    CloseHandle(writer);
    EXPECT_EQ(call(x), a.slots);
}

TEST_F(StatCache, AFileDeletedAfterItWasCachedIsRefusedAndStaysCached) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(10), b(11);
    writeFile(path, a.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
    removeFile(path);
    EXPECT_EQ(call(x), kUntouched);
    EXPECT_EQ(call(x), kUntouched);
    // The cache still holds the deleted file: a new file under its path and time hits.
    writeFile(path, b.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
}

TEST_F(StatCache, CallsAlternatingBetweenTwoInstrumentsMissEveryTime) {
    const std::string x = code(0), y = code(1);
    const Content a(12), b(13), a2(14), a3(15);
    writeFile(statPath(kSh, x), a.bytes, T1);
    writeFile(statPath(kSh, y), b.bytes, T1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(call(x), a.slots);
        EXPECT_EQ(call(y), b.slots);
    }
    // y is cached now, so x is read from disk even within the same second ...
    writeFile(statPath(kSh, x), a2.bytes, T1);
    EXPECT_EQ(call(x), a2.slots);
    // ... and once x is cached, the same rewrite goes unseen.
    writeFile(statPath(kSh, x), a3.bytes, T1);
    EXPECT_EQ(call(x), a2.slots);
}

TEST_F(StatCache, TheSameBytesUnderAnotherPathLeaveTheCacheAsItWas) {
    const std::string x = code(0), y = code(1);
    const Content a(16), b(17);
    writeFile(statPath(kSh, x), a.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
    writeFile(statPath(kSh, y), a.bytes, T2);
    EXPECT_EQ(call(y), a.slots);
    // Still x's path and stamp: x's rewrite within the second is not seen.
    writeFile(statPath(kSh, x), b.bytes, T1);
    EXPECT_EQ(call(x), a.slots);
}

TEST_F(StatCache, TheTwoShanghaiIndexCodesShareOneCachedFile) {
    const std::string path = statPath(kSh, "000001");
    const Content a(18), b(19);
    writeFile(path, a.bytes, T1);
    EXPECT_EQ(call("000001", true), a.slots);
    writeFile(path, b.bytes, T1);
    EXPECT_EQ(call("1A0001", true), a.slots) << "the same path, cached";
    setLastWrite(path, T2);
    EXPECT_EQ(call("1A0001", true), b.slots);
    EXPECT_EQ(call("000001", true), b.slots);
}

// Requests refused before or at the size check leave the cached file in place.
TEST_F(StatCache, RefusedRequestsLeaveTheCacheAsItWas) {
    const std::string x = code(0), y = code(1);
    const Content a(20), b(21);
    writeFile(statPath(kSh, x), a.bytes, T1);
    Bytes short33 = Content(22).bytes;
    short33.resize(33);
    writeFile(statPath(kSh, y), short33, T2);
    EXPECT_EQ(call(x), a.slots);
    EXPECT_EQ(call(y), kUntouched);
    EXPECT_EQ(call(code(2)), kUntouched);  // no such file
    EXPECT_EQ(call("200000"), kUntouched);  // no market
    DailyRequest daily2(y, {D, D + 1});
    daily2.record.periodType = 2;
    EXPECT_EQ(order(daily2), -1);
    writeFile(statPath(kSh, x), b.bytes, T1);
    EXPECT_EQ(call(x), a.slots) << "x is still the cached file";
}

// ORDER goes through the same cache as BIGORDER.
TEST_F(StatCache, OrderAndBigOrderShareTheCache) {
    const std::string x = code(0), path = statPath(kSh, x);
    const StatRecord r = distinctRecord(D, 23), r2 = distinctRecord(D, 24);
    writeFile(path, statBytes({r}), T1);
    DailyRequest q(x, {D});
    q.record.setParam(1, 1.0f);
    EXPECT_EQ(order(q), 0);
    EXPECT_TRUE(slotsAre(q.record, {orderSlot(r.order1)}));
    writeFile(path, statBytes({r2}), T1);
    DailyRequest big(x, {D});
    big.record.setParam(1, 2.0f);
    big.record.setParam(2, 3.0f);
    EXPECT_EQ(bigOrder(big), 0);
    EXPECT_TRUE(slotsAre(big.record, {bigSlot(r, 5)}));
}

}  // namespace
}  // namespace e2e
