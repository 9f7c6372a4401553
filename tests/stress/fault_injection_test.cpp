// Every file operation and every allocation of a call failing in turn, through
// the indicator functions and the text function as the exports call them: the
// outcome is the one the rules give for what the seam delivered (a refusal
// with -1 and untouched slots, or the empty text, where bytes or memory are
// missing), and the cache still serves the file it held. The module allocates
// only through the seam, so the seam's allocation is the one that fails.
// Leaks are caught by the leak checker at exit.
#include "daystat/run_directory.h"
#include "tests/support/fake_platform.h"
#include "tests/support/call_outcome.h"
#include "tests/support/failing_in_turn.h"
#include "tests/support/stat_file_builder.h"
#include "tests/support/literal_fields.h"
#include "indicators/bigorder.h"
#include "indicators/first.h"
#include "indicators/order.h"
#include "plugin/module_lifecycle.h"
#include "plugin/text_result_store.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using data::platform::LocalTime;

constexpr int kRecords = 5;
constexpr int kFirstDay = 100;

// A file with one record for each day from kFirstDay on; seed varies the fields.
Bytes statFile(std::uint8_t seed) {
    std::vector<testsupport::StatRecord> records;
    for (int n = 0; n < kRecords; ++n) {
        const std::uint32_t v = seed * 37u + static_cast<std::uint32_t>(n) * 11u;
        testsupport::StatRecord r;
        r.day = static_cast<std::uint16_t>(kFirstDay + n);
        r.order1 = (v * 40503u) & 0xFFFFFF;
        r.order2 = (v * 9973u) & 0xFFFFFF;
        for (int k = 0; k < 6; ++k) r.big[k] = static_cast<std::uint16_t>(v * 131u + static_cast<std::uint32_t>(k));
        r.unread = 0x0102030405060708ull * v;
        records.push_back(r);
    }
    return testsupport::statFileBytes(records, 0x524544414548ull);  // "HEADER"
}

const std::string kRunDirectory = "C:\\host";
const std::string kCodeX = "600000";
const std::string kCodeY = "600001";
std::string pathOf(const std::string& code) { return kRunDirectory + "\\data\\sh\\DAYSTAT\\" + code + ".DAT"; }
const Bytes kFileX = statFile(1);
const Bytes kFileX2 = statFile(2);
const Bytes kFileY = statFile(3);
const LocalTime kStampX{2011, 3, 4, 15, 0, 0};
const LocalTime kStampX2{2011, 3, 4, 15, 0, 1};
const LocalTime kStampY{2011, 3, 5, 9, 30, 0};

using Outcome = testsupport::CallOutcome;

using Indicator = std::int32_t (*)(const void*);

struct Field {
    int offset;
    int width;
    std::uint32_t divisor;
};
const Field kBigOrder12{10, 2, 1000};  // parameters 1, 2
const Field kOrderValue1{2, 3, 1};     // parameter 1

// What BIGORDER or ORDER gives for bars of days kFirstDay... when the seam
// delivered these bytes of a file laid out by statFile: refused below
// kMinStatFileSize bytes; else each bar whose record begins inside the bytes is paired, with
// the field's missing bytes read as 0, and from the first record past the end
// on, the bars are left alone.
Outcome expectedFrom(const Bytes& seen, Field f) {
    Outcome o{-1, std::vector<std::uint32_t>(kRecords, hostkit::kUntouched)};
    if (seen.size() < data::kMinStatFileSize) return o;
    o.ret = 0;
    for (int n = 0; n < kRecords; ++n) {
        const std::size_t at = 6 + 28 * static_cast<std::size_t>(n);
        if (at >= seen.size()) break;
        const std::uint32_t v = testsupport::readField(seen, at + static_cast<std::size_t>(f.offset), f.width);
        o.slots[n] = testsupport::ratioToFloat32(v, f.divisor).bits;
    }
    return o;
}

hostkit::HostMemory& memory() {
    static hostkit::HostMemory m(1u << 20);
    return m;
}

// Calls fn on a record for code; with failAt > 0 the failAt-th allocation of
// the call fails. reached tells whether the call got that far.
Outcome call(Indicator fn, const std::string& code, std::int32_t period = data::kDailyPeriod, long failAt = 0,
             bool* reached = nullptr) {
    memory().reset();
    hostkit::RecordBuilder b(memory());
    b.code = code;
    b.periodType = period;
    for (int n = 0; n < kRecords; ++n) {
        hostkit::Bar bar;
        bar.time = (kFirstDay + n) * 86400 + 43200;
        bar.first = n == 2 ? hostkit::floatBits(2.5f) : 0;
        b.bars.push_back(bar);
    }
    b.setParam(1, 1.0f);
    b.setParam(2, 2.0f);
    const data::HostCalcRecord* record = b.build();
    if (failAt > 0) testsupport::failAllocation(failAt);
    const std::int32_t ret = fn(record);
    const bool got = testsupport::disarmAllocation();
    if (reached) *reached = got;
    EXPECT_TRUE(b.guardsIntact()) << "a write outside the result slots";
    return {ret, b.results(), b.guardsIntact()};
}

Outcome refused() { return testsupport::refusedCall(kRecords); }

class FaultInjection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::startUp(); }

    void SetUp() override {
        ASSERT_EQ(data::runDirectory(), kRunDirectory);
        testsupport::clearFault();
        testsupport::removeAllFiles();
        testsupport::putFile(pathOf(kCodeX), kFileX, kStampX);
        testsupport::putFile(pathOf(kCodeY), kFileY, kStampY);
    }

    // Leaves X in the cache.
    static void primeCache() {
        testsupport::clearFault();
        testsupport::putFile(pathOf(kCodeX), kFileX, kStampX);
        ASSERT_EQ(call(data::BIGORDER, kCodeX), expectedFrom(kFileX, kBigOrder12));
    }

    // X is served whole; when the call before was refused, from the cache without a read.
    static void expectCacheServesX(bool fromCache, const std::string& context) {
        testsupport::clearFault();
        const int reads = testsupport::readCount();
        EXPECT_EQ(call(data::BIGORDER, kCodeX), expectedFrom(kFileX, kBigOrder12)) << context;
        if (fromCache) EXPECT_EQ(testsupport::readCount(), reads) << context << ": the cached file was read again";
    }
};

struct Injection {
    testsupport::Fault fault;
    std::size_t shortBytes;
};

std::vector<Injection> injectionsFor(testsupport::Op op, std::size_t fileSize) {
    using testsupport::Fault;
    switch (op) {
        case testsupport::Op::StampLookup: return {{Fault::NotFound, 0}};
        case testsupport::Op::Open:
        case testsupport::Op::Size: return {{Fault::Fails, 0}};
        case testsupport::Op::Read: {
            std::vector<Injection> v{{Fault::ReadError, 0}};
            // Nothing, too few for a record, exactly one, one more, a record
            // cut inside its field, and all but the last byte.
            for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{33}, std::size_t{34}, std::size_t{35},
                                  std::size_t{6 + 28 * 2 + 11}, fileSize - 1})
                v.push_back({Fault::ShortRead, k});
            return v;
        }
    }
    return {};
}

// The bytes a read hands on when the planned fault strikes.
Bytes delivered(const Bytes& file, const Injection& in) {
    switch (in.fault) {
        case testsupport::Fault::NotFound: return file;  // a missed stamp only means a cache miss
        case testsupport::Fault::ShortRead: return Bytes(file.begin(), file.begin() + static_cast<long>(in.shortBytes));
        default: return Bytes();
    }
}

std::string describe(int op, const Injection& in) {
    return "operation " + std::to_string(op) + ", fault " + std::to_string(static_cast<int>(in.fault)) + ", " +
           std::to_string(in.shortBytes) + " bytes";
}

// Runs the call once clean to learn its seam operations, then once per
// operation and fault; check(outcome, delivered bytes, context) judges each.
template <class Prepare, class Check>
void eachOperationFailing(const std::string& code, const Bytes& file, Prepare prepare, Check check) {
    prepare();
    testsupport::clearFault();
    call(data::BIGORDER, code);
    const int ops = testsupport::operationCount();
    std::vector<testsupport::Op> kinds;
    for (int j = 0; j < ops; ++j) kinds.push_back(testsupport::operationKind(j));
    ASSERT_EQ(ops, 3) << "a miss of another file opens it, asks its size and reads; of the cached file it looks up "
                         "the stamp and size, opens and reads";
    for (int j = 0; j < ops; ++j) {
        for (const Injection& in : injectionsFor(kinds[j], file.size())) {
            prepare();
            testsupport::failOperation(j, in.fault, in.shortBytes);
            const Outcome got = call(data::BIGORDER, code);
            check(got, delivered(file, in), describe(j, in));
        }
    }
}

TEST_F(FaultInjection, EachFileOperationOfAnotherFileFailingInTurn) {
    eachOperationFailing(
        kCodeY, kFileY, [] { primeCache(); },
        [](const Outcome& got, const Bytes& seen, const std::string& context) {
            EXPECT_EQ(got, expectedFrom(seen, kBigOrder12)) << context;
            expectCacheServesX(got.ret == -1, context);
        });
}

TEST_F(FaultInjection, EachFileOperationOfTheRewrittenCachedFileFailingInTurn) {
    eachOperationFailing(
        kCodeX, kFileX2,
        [] {
            primeCache();
            testsupport::putFile(pathOf(kCodeX), kFileX2, kStampX2);
        },
        [](const Outcome& got, const Bytes& seen, const std::string& context) {
            EXPECT_EQ(got, expectedFrom(seen, kBigOrder12)) << context;
            // Put back as it was cached: a refused call left the cache as it was.
            testsupport::putFile(pathOf(kCodeX), kFileX, kStampX);
            expectCacheServesX(got.ret == -1, context);
        });
}

TEST_F(FaultInjection, ACachedFileIsServedWithoutTouchingTheDisk) {
    primeCache();
    // The file is held open for writing elsewhere: an open would fail. The stamp is unchanged.
    testsupport::failOperation(1, testsupport::Fault::Fails);
    EXPECT_EQ(call(data::BIGORDER, kCodeX), expectedFrom(kFileX, kBigOrder12));
    EXPECT_EQ(testsupport::operationCount(), 1) << "only the stamp lookup";
}

struct EntryCase {
    const char* name;
    Indicator fn;
    std::string code;
    std::int32_t period;
    Outcome whole;
};

TEST_F(FaultInjection, EachAllocationOfAnIndicatorCallFailingInTurn) {
    std::vector<std::uint32_t> firstSlots(kRecords, hostkit::kUntouched);
    firstSlots[kRecords - 1] = hostkit::floatBits(2.5f);
    const std::vector<EntryCase> cases = {
        {"BIGORDER, a cache miss", data::BIGORDER, kCodeY, data::kDailyPeriod, expectedFrom(kFileY, kBigOrder12)},
        {"BIGORDER, a cache hit", data::BIGORDER, kCodeX, data::kDailyPeriod, expectedFrom(kFileX, kBigOrder12)},
        {"ORDER, a cache miss", data::ORDER, kCodeY, data::kDailyPeriod, expectedFrom(kFileY, kOrderValue1)},
        {"ORDER, a cache hit", data::ORDER, kCodeX, data::kDailyPeriod, expectedFrom(kFileX, kOrderValue1)},
        {"FIRST", data::FIRST, kCodeX, data::kFirstPeriod, {kRecords - 1, firstSlots}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::eachFailingInTurn([&](long n) {
            primeCache();
            bool reached = false;
            const Outcome got = call(c.fn, c.code, c.period, n, &reached);
            const std::string context = std::string(c.name) + ", allocation " + std::to_string(n) + " failing";
            if (reached)
                EXPECT_TRUE(got == refused() || got == c.whole) << context << ": " << got;
            else
                EXPECT_EQ(got, c.whole) << context;
            expectCacheServesX(got.ret == -1, context);
            return reached;
        });
    }
}

TEST_F(FaultInjection, EachAllocationOfTheTextFunctionFailingInTurn) {
    struct TextCase {
        const char* source;
        const char* beginMarker;
        const char* endMarker;
        const char* whole;  // null: the null result; kEmptyText: the constant empty text
    };
    const TextCase cases[] = {
        {"a=1;b=22;", "b=", ";", "22"},
        {"a=1;b=22;", "c=", ";", data::kEmptyText},
        {"a=1;b=22;", "b=", "#", nullptr},
        {nullptr, "ab", ";", data::kEmptyText},
    };
    auto matches = [](const char* got, const char* want) {
        if (want == nullptr || want == data::kEmptyText) return got == want;
        return got != nullptr && got != data::kEmptyText && std::string(got) == want;
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.beginMarker);
        testsupport::eachFailingInTurn([&](long n) {
            testsupport::failAllocation(n);
            const char* got = data::textBetweenForHost(c.source, c.beginMarker, c.endMarker);
            const bool reached = testsupport::disarmAllocation();
            const std::string context = std::string(c.beginMarker) + ", allocation " + std::to_string(n) + " failing";
            if (reached)
                EXPECT_TRUE(matches(got, c.whole) || got == data::kEmptyText) << context;
            else
                EXPECT_TRUE(matches(got, c.whole)) << context;
            // The next call is served whole.
            EXPECT_TRUE(matches(data::textBetweenForHost(c.source, c.beginMarker, c.endMarker), c.whole)) << context;
            return reached;
        });
    }
}

// The module's allocations per call once the same kind of call has run: none
// on a cache hit; none on misses between files of one size, each read going
// into the bytes the cache let go of; none for bytes read again unchanged;
// none in the text export whose result fits its thread's buffer, and one, the
// larger buffer, when a result outgrows it.
TEST_F(FaultInjection, WarmCallsAllocateNothing) {
    auto allocationsOf = [](auto&& f) {
        const long before = testsupport::allocationCount();
        f();
        return testsupport::allocationCount() - before;
    };
    primeCache();
    EXPECT_EQ(allocationsOf([] { EXPECT_EQ(call(data::BIGORDER, kCodeX), expectedFrom(kFileX, kBigOrder12)); }), 0)
        << "a BIGORDER hit";
    EXPECT_EQ(allocationsOf([] { EXPECT_EQ(call(data::ORDER, kCodeX), expectedFrom(kFileX, kOrderValue1)); }), 0)
        << "an ORDER hit";

    ASSERT_EQ(kFileX.size(), kFileY.size());
    call(data::ORDER, kCodeY);
    call(data::ORDER, kCodeX);
    const int reads = testsupport::readCount();
    for (int i = 0; i < 4; ++i) {
        const std::string& code = i % 2 ? kCodeX : kCodeY;
        const Bytes& file = i % 2 ? kFileX : kFileY;
        EXPECT_EQ(allocationsOf([&] { EXPECT_EQ(call(data::ORDER, code), expectedFrom(file, kOrderValue1)); }), 0)
            << "miss " << i;
    }
    EXPECT_EQ(testsupport::readCount(), reads + 4) << "every call a miss";

    // A new last-write time over the same bytes: read again, equal to the cached ones.
    testsupport::putFile(pathOf(kCodeX), kFileX, kStampX2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(allocationsOf([] { EXPECT_EQ(call(data::BIGORDER, kCodeX), expectedFrom(kFileX, kBigOrder12)); }),
                  0)
            << "unchanged bytes read again, call " << i;
    EXPECT_EQ(testsupport::readCount(), reads + 7);

    const auto text = [](const char* source) {
        const char* got = data::textBetweenForHost(source, "b=", ";");
        return std::string(got ? got : "(null)");
    };
    text("a=1;b=22;");
    EXPECT_EQ(allocationsOf([&] { EXPECT_EQ(text("a=1;b=333;"), "333"); }), 0) << "a text that fits";
    const std::string longer = "b=" + std::string(500, 'x') + ";";
    EXPECT_EQ(allocationsOf([&] { EXPECT_EQ(text(longer.c_str()), std::string(500, 'x')); }), 1) << "a text that outgrows";
    EXPECT_EQ(allocationsOf([&] { EXPECT_EQ(text("a=1;b=22;"), "22"); }), 0) << "a short text after it";
}

TEST_F(FaultInjection, EachAllocationOfStartUpFailingInTurn) {
    testsupport::eachFailingInTurn([](long n) {
        testsupport::failAllocation(n);
        data::startUp();
        const bool reached = testsupport::disarmAllocation();
        // Out of memory this early leaves no run directory: no file is then looked for.
        EXPECT_TRUE(data::runDirectory() == kRunDirectory || (reached && !data::runDirectory()))
            << "allocation " << n;
        return reached;
    });
    data::startUp();
    EXPECT_EQ(data::runDirectory(), kRunDirectory);
}

}  // namespace
