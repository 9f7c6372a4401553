// The one-entry cache of the last statistics file, seen from outside: a call
// uses the cached bytes exactly when the path and the file's last-write time,
// to the whole second in local time, match those of the cached file.
#include "tests/support/e2e_support.h"
#include "tests/support/cache_sequences.h"

using namespace testsupport;

namespace {

constexpr std::int32_t D = 19500;

// One content of a file: two records on the bars' two days, under a header
// of its own, so that contents of different seeds never share bytes.
struct Content {
    testsupport::StatRecord a, b;
    Bytes bytes;
    explicit Content(std::uint32_t seed)
        : a(distinctRecord(D, seed)),
          b(distinctRecord(D + 1, seed + 1000)),
          bytes(statBytes({a, b}, 0x5A5A00000000ull + seed)) {}
    // What BIGORDER (1, 1) and ORDER (1) fill from it.
    Slots bigSlots() const { return {bigSlot(a, 0), bigSlot(b, 0)}; }
    Slots orderSlots() const { return {orderSlot(a.order1), orderSlot(b.order1)}; }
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

// Content n of sequence k, of a seed no other sequence uses, so that the cache
// carries nothing from one sequence into the next.
Content contentOf(int k, int n) { return Content(static_cast<std::uint32_t>(1000 * k + n)); }

Bytes bytesOf(int k, int n) {
    if (n == testsupport::kEmptyFile) return {};
    Bytes b = contentOf(k, n).bytes;
    if (n == testsupport::kShortFile) b.resize(33);
    return b;
}

// The slots of the call of a step.
Slots slotsOf(int k, const testsupport::CacheStep& step) {
    if (step.content == testsupport::kRefused) return kUntouched;
    const Content c = contentOf(k, step.content);
    return step.order ? c.orderSlots() : c.bigSlots();
}

// Each sequence at a time of its own, a day after the one before, from a whole second.
FILETIME timeOf(int k, int tenths) {
    return plus(fileTime(2024, 4, 1, 10, 0, 0), (std::int64_t{k} * 86400 * 10 + tenths) * 1000000);
}

std::string pathOf(const char* code) { return statPath(kSh, code); }

TEST_F(StatCache, Sequences) {
    int k = 0;
    for (const testsupport::CacheSequence& s : testsupport::cacheSequences()) {
        ++k;
        if (s.needsRelease) continue;
        SCOPED_TRACE(s.name);
        for (const testsupport::CacheStep& step : s.steps) removeFile(pathOf(step.code));
        int n = 0;
        for (const testsupport::CacheStep& step : s.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << ++n);
            switch (step.kind) {
                case testsupport::CacheStep::Write:
                    writeFile(pathOf(step.code), bytesOf(k, step.content), timeOf(k, step.tenths));
                    break;
                case testsupport::CacheStep::Touch: setLastWrite(pathOf(step.code), timeOf(k, step.tenths)); break;
                case testsupport::CacheStep::Remove: removeFile(pathOf(step.code)); break;
                case testsupport::CacheStep::Release: break;
                case testsupport::CacheStep::Call: {
                    DailyRequest q(step.code, {D, D + 1}, step.index);
                    q.record.periodType = step.period;
                    q.record.setParam(1, 1.0f);
                    q.record.setParam(2, 1.0f);
                    const std::int32_t result = step.order ? order(q) : bigOrder(q);
                    EXPECT_EQ(result, step.content == testsupport::kRefused ? -1 : 0);
                    EXPECT_TRUE(slotsAre(q.record, slotsOf(k, step)));
                    break;
                }
            }
        }
    }
}

// What only real files show: a writer holding the file open.
TEST_F(StatCache, AFileHeldOpenForWritingIsServedFromTheCacheOrRefused) {
    const std::string x = code(0), path = statPath(kSh, x);
    const Content a(9);
    writeFile(path, a.bytes, T1);
    EXPECT_EQ(call(x), a.bigSlots());
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(call(x), a.bigSlots()) << "the stamp matches: the file is not opened";
    const FILETIME later = T2;
    ASSERT_TRUE(SetFileTime(writer, nullptr, nullptr, &later));
    EXPECT_EQ(call(x), kUntouched) << "a miss must open the file, which the writer holds";
    CloseHandle(writer);
    EXPECT_EQ(call(x), a.bigSlots());
}

}  // namespace
