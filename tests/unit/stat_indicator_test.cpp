/*
 * Runs BIGORDER and ORDER from a host record down to a statistics file on disk, and checks the
 * return value, the raw bits left in each bar's slot and the reason for a refusal. A test writes
 * files into a temporary tree, describes bars, parameters, code and period through the builder,
 * and calls run, which builds the record and makes the call. The file cache outlives a single
 * call, so a test that rewrites a file under the same write time has to release the cache first.
 * The last tests compare long random charts with a literal walk and play scripted sequences
 * against the cache.
 */
#include "daystat/run_directory.h"
#include "daystat/stat_file_cache.h"
#include "indicators/bigorder.h"
#include "tests/support/cache_sequences.h"
#include "tests/support/param_cases.h"
#include "tests/support/call_outcome.h"
#include "tests/support/walk.h"
#include "tests/support/stat_file_builder.h"
#include "tests/support/literal_fields.h"
#include "indicators/order.h"
#include "platform/platform.h"
#include "host/host_calc_record.h"
#include "tests/support/temp_tree.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using hostkit::floatBits;
using Indicator = std::int32_t (*)(const void*);
using IndicatorWithReason = std::int32_t (*)(const void*, data::Refusal&);
// Both functions are overloaded; the element type of each array picks the overload, with or
// without the reason.
const Indicator kStatIndicators[] = {data::BIGORDER, data::ORDER};
const IndicatorWithReason kStatIndicatorsWithReason[] = {data::BIGORDER, data::ORDER};

using testsupport::U;
// The bits of 0.0f, a slot that was written. U is a slot the call left alone, so the two must not
// be mixed up in an expectation.
constexpr std::uint32_t Z = 0;
constexpr std::int32_t kDay = 86400;
// As the default of put, it gives a rewritten file the same time as the old one, which is why
// tests that rewrite release the cache or pass another time.
constexpr std::int64_t kTime = 1304665689;  // a file's write time, 2011-05-06


std::vector<std::uint8_t> statFile(const std::vector<testsupport::StatRecord>& records) {
    return testsupport::statFileBytes(records);
}

// Raw parameter bits; nothing stands for a parameter the host does not supply.
using testsupport::kMissing;
using testsupport::P;
using testsupport::Param;

// The file that tests reach when they leave the builder's code as it is.
const char* const kFile = "data/sh/DAYSTAT/600000.DAT";

using Outcome = testsupport::CallOutcome;

// Gives each test its own tree as run directory, an empty cache and a builder set to the daily
// period.
class StatIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        // With local time at UTC, a bar at d * 86400 + 3600 falls on day d. Two hours west of it
        // the same bar would fall on day d - 1.
        setenv("TZ", "UTC0", 1);
        tzset();
#endif
        // Only the directory part counts, which makes the tree the run directory; no host.exe is
        // written there.
        data::initRunDirectory(tree.hostPath() + "\\host.exe");
        // The cache is shared by all tests of the process and could still hold a file from an
        // earlier one.
        data::statFileCache().releaseStatCache();
        builder.periodType = data::kDailyPeriod;
    }
    void TearDown() override { data::statFileCache().releaseStatCache(); }

    // The time is set after the write, because writing moves it to the present.
    void put(const std::string& relative, const std::vector<std::uint8_t>& bytes, std::int64_t time = kTime) {
        tree.write(relative, bytes);
        tree.setWriteTime(relative, time);
    }

    // Puts each bar one hour into its day: day 15000 becomes 1296003600. Days above 24855 would
    // overflow the 32-bit time.
    void setBarDays(const std::vector<std::int32_t>& days) {
        builder.bars.clear();
        for (std::int32_t d : days) {
            hostkit::Bar bar;
            bar.time = d * kDay + 3600;
            builder.bars.push_back(bar);
        }
    }

    // A missing parameter becomes an empty series, one that is given a series of a single element.
    void setParams(Param p1, Param p2) {
        builder.params[0] = p1 ? std::vector<std::uint32_t>{*p1} : std::vector<std::uint32_t>{};
        builder.params[1] = p2 ? std::vector<std::uint32_t>{*p2} : std::vector<std::uint32_t>{};
    }

    Outcome run(Indicator indicator) {
        // Takes back the memory of the previous record, since many runs share one fixed block of 1
        // MiB.
        memory.reset();
        const Outcome o = testsupport::outcomeOf(builder, indicator);
        EXPECT_TRUE(o.guardsIntact);
        return o;
    }

    // Wraps the indicator in a lambda, because outcomeOf calls with the record alone and the
    // reason needs a second argument.
    Outcome run(IndicatorWithReason indicator, data::Refusal& why) {
        memory.reset();
        const Outcome o = testsupport::outcomeOf(builder, [&](const void* record) { return indicator(record, why); });
        EXPECT_TRUE(o.guardsIntact);
        return o;
    }

    testsupport::TempTree tree;
    // Has to stay above the builder, which is constructed from it; members are constructed in the
    // order they are declared.
    hostkit::HostMemory memory{1 << 20};
    hostkit::RecordBuilder builder{memory};
};

// Two records with a value in every field; the first bar lies before them.
const testsupport::StatRecord kRecordA{15000, 123456, 654321, {1100, 1200, 1300, 2100, 2200, 2300}};
// 16777215 is 0xFFFFFF, the largest value that the three bytes of an order field can hold.
const testsupport::StatRecord kRecordB{15001, 7, 16777215, {11, 12, 13, 21, 22, 23}};

// Two records under three bars: the bar of day 14999 has no record and comes before the first, the
// other two pair one to one.
class FieldSelectionTest : public StatIndicatorTest {
protected:
    void SetUp() override {
        StatIndicatorTest::SetUp();
        put(kFile, statFile({kRecordA, kRecordB}));
        setBarDays({14999, 15000, 15001});
    }
};

// A parameter pair that selects no field still returns 0. The bar before the records gets 0.0 all
// the same, while the two paired bars are left alone, giving {Z, U, U}.
TEST_F(FieldSelectionTest, BigOrder) {
    for (const testsupport::BigOrderParams& c : testsupport::bigOrderParamCases()) {
        SCOPED_TRACE(::testing::Message() << std::hex << "parameters " << c.p1.value_or(0xDEAD) << " "
                                          << c.p2.value_or(0xDEAD));
        setParams(c.p1, c.p2);
        const Outcome got = run(data::BIGORDER);
        EXPECT_EQ(got.ret, 0);
        // Reads c.field without a check, so it may be called only in the branch where a field is
        // expected. The value is thousandths: 1100 in kRecordA becomes 1.1.
        auto slot = [&](const testsupport::StatRecord& r) {
            return testsupport::ratioToFloat32(testsupport::fieldValue(r, *c.field), 1000).bits;
        };
        const std::vector<std::uint32_t> expected =
            c.field ? std::vector<std::uint32_t>{Z, slot(kRecordA), slot(kRecordB)} : std::vector<std::uint32_t>{Z, U, U};
        EXPECT_EQ(got.slots, expected);
    }
}

// The same three bars as for BigOrder, but the stored integer is returned without a division.
TEST_F(FieldSelectionTest, Order) {
    for (const testsupport::OrderParams& c : testsupport::orderParamCases()) {
        SCOPED_TRACE(::testing::Message() << std::hex << "parameters " << c.p1.value_or(0xDEAD) << " "
                                          << c.p2.value_or(0xDEAD));
        setParams(c.p1, c.p2);
        const Outcome got = run(data::ORDER);
        EXPECT_EQ(got.ret, 0);
        // The cast is exact, as a float holds each integer up to 16777216 and the field ends at
        // 16777215.
        auto slot = [&](const testsupport::StatRecord& r) {
            return floatBits(static_cast<float>(testsupport::fieldValue(r, *c.field)));
        };
        const std::vector<std::uint32_t> expected =
            c.field ? std::vector<std::uint32_t>{Z, slot(kRecordA), slot(kRecordB)} : std::vector<std::uint32_t>{Z, U, U};
        EXPECT_EQ(got.slots, expected);
    }
}

// A series parameter is read at position 0, which gives the series' first element.
TEST_F(FieldSelectionTest, SeriesParameterReadsItsFirstElement) {
    // The series starts at index 2, so its first element is the 2 there and the 9s around it must
    // not be read. Parameters 2 and 3 select the last big value: 2300 gives 2.3 and 23 gives
    // 0.023.
    builder.param1Start = 2;
    builder.params[0] = {floatBits(9), floatBits(9), floatBits(2), floatBits(9)};
    builder.params[1] = {floatBits(3)};
    EXPECT_EQ(run(data::BIGORDER).slots, (std::vector<std::uint32_t>{Z, floatBits(2.3f), floatBits(0.023f)}));
    // With the start back at 0 the first element is 1, which selects orderValue1: 123456 and 7.
    builder.param1Start = 0;
    builder.params[0] = {floatBits(1), floatBits(2)};
    EXPECT_EQ(run(data::ORDER).slots, (std::vector<std::uint32_t>{Z, floatBits(123456.0f), floatBits(7.0f)}));
}

// Walks the edges of both encodings. The order values light up each of the three bytes in turn,
// and 65535 must give 65.535, where a signed reading would give -0.001.
TEST_F(StatIndicatorTest, FieldValues) {
    const std::uint32_t orders[] = {0, 1, 256, 65536, 16777215};  // bytes 000000, 010000, 000100, 000001, FFFFFF
    const std::uint16_t bigs[] = {0, 1500, 1, 65535, 1000};
    std::vector<testsupport::StatRecord> records;
    for (int i = 0; i < 5; ++i) {
        // The other order field holds 0x424242, so reading the wrong one cannot go unnoticed.
        testsupport::StatRecord r{static_cast<std::uint16_t>(15000 + i), 0x424242, orders[i], {bigs[i], 0, 0, 0, 0, 0}};
        records.push_back(r);
    }
    put(kFile, statFile(records));
    setBarDays({15000, 15001, 15002, 15003, 15004});
    setParams(P(1), P(1));
    EXPECT_EQ(run(data::BIGORDER).slots, (std::vector<std::uint32_t>{Z, floatBits(1.5f), floatBits(0.001f),
                                                                     floatBits(65.535f), floatBits(1.0f)}));
    setParams(P(2), kMissing);
    EXPECT_EQ(run(data::ORDER).slots, (std::vector<std::uint32_t>{Z, floatBits(1.0f), floatBits(256.0f),
                                                                  floatBits(65536.0f), floatBits(16777215.0f)}));
}

// A header of 6 bytes and one record of 28 make 34, the shortest file that is accepted; at 33
// bytes both indicators refuse.
TEST_F(StatIndicatorTest, FileSizes) {
    std::vector<std::uint8_t> file = statFile({{15000, 5, 6, {1500, 0, 0, 0, 0, 0}}});
    ASSERT_EQ(file.size(), 34u);
    setBarDays({15000});
    setParams(P(1), P(1));
    put(kFile, file);
    const Outcome big = run(data::BIGORDER);
    EXPECT_EQ(big.ret, 0);
    EXPECT_EQ(big.slots, (std::vector<std::uint32_t>{floatBits(1.5f)}));
    const Outcome order = run(data::ORDER);
    EXPECT_EQ(order.ret, 0);
    EXPECT_EQ(order.slots, (std::vector<std::uint32_t>{floatBits(5.0f)}));

    // The shortened file gets the same write time as the whole one, so the cache is emptied to
    // make the next call read the disk.
    data::statFileCache().releaseStatCache();
    file.pop_back();
    put(kFile, file);
    for (Indicator indicator : kStatIndicators) {
        const Outcome got = run(indicator);
        EXPECT_EQ(got.ret, -1);
        // U shows that a refusal does not even write 0.0.
        EXPECT_EQ(got.slots, (std::vector<std::uint32_t>{U}));
    }
}

// Record 1 ends inside its fields: bytes past the end of the file read as 0.
TEST_F(StatIndicatorTest, LastRecordCutShort) {
    // Each byte of record 1's fields differs from its neighbours, so the result tells which bytes
    // were kept. Values are stored low byte first: 0x0A0B0C lies in the file as 0C 0B 0A.
    const std::vector<std::uint8_t> whole =
        statFile({kRecordA, {15001, 0x0A0B0C, 0x0D0E0F, {0x1234, 0x5678, 0, 0, 0, 0}}});
    // The day takes bytes 0 and 1, the order values start at 2 and 5 and the big values at 8. With
    // 9 bytes left, bigOrder11 is 0x34 = 52, or 0.052; with 10 it is 0x1234 = 4660, or 4.66. With
    // 7 bytes left, orderValue2 is 0x0E0F = 3599.
    const struct {
        std::size_t recordBytes;  // of record 1 left in the file
        Indicator indicator;
        Param p1, p2;
        std::uint32_t expected;  // record 1's bar
    } cases[] = {
        {9, data::BIGORDER, P(1), P(1), floatBits(0.052f)},  // bigOrder11 keeps its low byte 0x34
        {9, data::BIGORDER, P(1), P(2), Z},                  // bigOrder12 lies wholly past the end
        {10, data::BIGORDER, P(1), P(1), floatBits(4.66f)},
        {6, data::ORDER, P(2), kMissing, floatBits(15.0f)},  // orderValue2 keeps its first byte 0x0F
        {7, data::ORDER, P(2), kMissing, floatBits(3599.0f)},
        {6, data::ORDER, P(1), kMissing, floatBits(658188.0f)},
        {3, data::ORDER, P(1), kMissing, floatBits(12.0f)},
        {2, data::ORDER, P(1), kMissing, Z},
    };
    setBarDays({15000, 15001});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordBytes);
        // Each case rewrites the same file under the same time.
        data::statFileCache().releaseStatCache();
        // The first 34 bytes are the header and the whole of record 0; the rest is what remains of
        // record 1.
        put(kFile, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 34 + c.recordBytes));
        setParams(c.p1, c.p2);
        const Outcome got = run(c.indicator);
        EXPECT_EQ(got.ret, 0);
        // Slot 1 alone is compared, as record 0 is complete in each case.
        EXPECT_EQ(got.slots[1], c.expected);
    }
}

TEST_F(StatIndicatorTest, RefusedRequestsWriteNothing) {
    put(kFile, statFile({kRecordA, kRecordB}));
    // What "60\..\..\x" would reach: a valid file outside the statistics directories.
    tree.makeDirectory("data/sh/DAYSTAT/60");
    // Lies one directory above DAYSTAT, where the code with the path in it would lead.
    put("data/sh/x.DAT", statFile({kRecordA, kRecordB}));
    // Proves that the path does open a real file of 6 + 2 * 28 = 62 bytes. The refusal below
    // therefore comes from the code and not from a file that is missing.
    ASSERT_EQ(
        data::platform::readWholeFile((tree.hostPath() + "\\data\\sh\\DAYSTAT\\60\\..\\..\\x.DAT").c_str(), {})
            .size(),
        62u);
    put("data/sh/DAYSTAT/600002.DAT", {});
    // One byte short of the header and a single record.
    put("data/sh/DAYSTAT/600003.DAT", std::vector<std::uint8_t>(33, 0));
    tree.makeDirectory("data/sh/DAYSTAT/600004.DAT");
    // A file under the index code's own name, so that the instrument 1A0001 is refused for its
    // market and not for want of a file.
    put("data/sh/DAYSTAT/1A0001.DAT", statFile({kRecordA}));

    using data::Refusal;
    // Each row departs from a good request in one respect and names the reason expected for it. A
    // directory under the file's name counts as too short, not as missing.
    const struct {
        const char* what;
        std::optional<std::string> code;
        std::int32_t periodType;
        bool nullResults;
        Refusal why;
    } cases[] = {
        {"the period of FIRST", std::string("600000"), 2, false, Refusal::WrongPeriod},
        {"period 0", std::string("600000"), 0, false, Refusal::WrongPeriod},
        {"period -8", std::string("600000"), -8, false, Refusal::WrongPeriod},
        {"no market", std::string("700000"), 8, false, Refusal::NoMarket},
        {"an empty code", std::string(), 8, false, Refusal::NoMarket},
        {"a null code", std::nullopt, 8, false, Refusal::NoMarket},
        {"a path in the code", std::string("60\\..\\..\\x"), 8, false, Refusal::NoMarket},
        {"an index code", std::string("1A0001"), 8, false, Refusal::NoMarket},
        {"a missing file", std::string("600001"), 8, false, Refusal::NoFile},
        {"an empty file", std::string("600002"), 8, false, Refusal::FileTooShort},
        {"33 bytes", std::string("600003"), 8, false, Refusal::FileTooShort},
        {"a directory", std::string("600004"), 8, false, Refusal::FileTooShort},
        {"no result buffer", std::string("600000"), 8, true, Refusal::NoResultBuffer},
    };
    setBarDays({15000, 15001});
    setParams(P(1), P(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The builder keeps its settings between rounds, so all three are set anew for each case.
        builder.code = c.code;
        builder.periodType = c.periodType;
        builder.nullResults = c.nullResults;
        for (auto indicator : kStatIndicatorsWithReason) {
            // Starts at None, which no row expects, so an indicator that refuses without giving a
            // reason fails the test.
            Refusal why = Refusal::None;
            const Outcome got = run(indicator, why);
            EXPECT_EQ(got.ret, -1);
            EXPECT_EQ(why, c.why) << data::refusalText(why);
            // Without a result buffer there are no slots to compare.
            if (!c.nullResults) {
                EXPECT_EQ(got.slots, (std::vector<std::uint32_t>{U, U}));
            }
        }
    }
    // A null record is passed directly, because run hands over a record it has built.
    for (auto indicator : kStatIndicatorsWithReason) {
        Refusal why = Refusal::None;
        EXPECT_EQ(indicator(nullptr, why), -1);
        EXPECT_EQ(why, Refusal::NoRecord);
    }
}

// No bars is not an error: the call returns 0, yet the slots keep U.
TEST_F(StatIndicatorTest, BarCountsBelowOneWriteNothing) {
    put(kFile, statFile({kRecordA}));
    setBarDays({14999, 15000});
    setParams(P(1), P(1));
    // Negative counts matter because a loop that took them as unsigned would run far past the two
    // bars.
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        // Changes only the count the record states; the two bars and their slots are still there
        // to be checked.
        builder.barCountOverride = count;
        for (Indicator indicator : kStatIndicators) {
            const Outcome got = run(indicator);
            EXPECT_EQ(got.ret, 0) << count;
            EXPECT_EQ(got.slots, (std::vector<std::uint32_t>{U, U})) << count;
        }
    }
}

// Any index flag other than 0 makes the code an index, as 1, 2 and 0xFFFFFFFF show. Code 000001 is
// read from sz with flag 0 and from sh with flag 1.
TEST_F(StatIndicatorTest, MarketsAndTheirDirectories) {
    const struct {
        const char* code;
        std::uint32_t indexFlag;
        const char* file;
    } cases[] = {
        {"600000", 0, "data/sh/DAYSTAT/600000.DAT"}, {"000001", 0, "data/sz/DAYSTAT/000001.DAT"},
        {"300001", 0, "data/sz/DAYSTAT/300001.DAT"}, {"990001", 0, "data/B$/DAYSTAT/990001.DAT"},
        {"000001", 1, "data/sh/DAYSTAT/000001.DAT"}, {"1A0001", 1, "data/sh/DAYSTAT/000001.DAT"},
        {"1A0001", 2, "data/sh/DAYSTAT/000001.DAT"}, {"399001", 1, "data/sz/DAYSTAT/399001.DAT"},
        {"999999", 0xFFFFFFFF, "data/B$/DAYSTAT/999999.DAT"},
    };
    std::map<std::string, std::uint32_t> values;  // a value of its own in each file
    for (const auto& c : cases) {
        // Two codes can share a file; without this check 1A0001 would overwrite the value already
        // stored for index 000001.
        if (values.count(c.file)) continue;
        // Counts up from 100 as files are added: 100 for 600000, 101 for 000001 in sz, 104 for
        // 000001 in sh. A wrong result thus names the file that was read by mistake.
        const std::uint32_t v = 100 + static_cast<std::uint32_t>(values.size());
        values[c.file] = v;
        put(c.file, statFile({{15000, v, 0, {}}}));
    }
    setBarDays({15000});
    setParams(P(1), kMissing);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " flag " << c.indexFlag);
        const std::uint32_t expected = values[c.file];
        builder.code = std::string(c.code);
        builder.indexFlag = c.indexFlag;
        const Outcome got = run(data::ORDER);
        EXPECT_EQ(got.ret, 0);
        EXPECT_EQ(got.slots, (std::vector<std::uint32_t>{floatBits(static_cast<float>(expected))}));
    }
}

// Without bar data each of the three bars counts as day 0, whatever setBarDays gave. The first
// takes the record of day 0 and its 42. That record is then used up, and the next one is of day
// 15000, so the other two bars get 0.0.
TEST_F(StatIndicatorTest, MissingBarsPairOnlyWithDayZero) {
    put(kFile, statFile({{0, 42, 0, {}}, kRecordA}));
    setBarDays({15000, 15000, 15000});
    builder.nullBars = true;
    setParams(P(1), kMissing);
    EXPECT_EQ(run(data::ORDER).slots, (std::vector<std::uint32_t>{floatBits(42.0f), Z, Z}));
}

// The cache, seen through what the calls return: content n of a sequence is a
// file with one record whose orderValue1 and bigOrder11 both hold n, under a
// header of the sequence's own.
class StatCacheTest : public StatIndicatorTest {
protected:
    // For both fields to hold the same number, an ordinary n has to fit the 16 bits of bigOrder11.
    static std::vector<std::uint8_t> contentOf(int sequence, int n) {
        if (n == testsupport::kEmptyFile) return {};
        std::vector<std::uint8_t> file = statFile({{15000, static_cast<std::uint32_t>(n), 0,
                                                    {static_cast<std::uint16_t>(n), 0, 0, 0, 0, 0}}});
        file[0] = static_cast<std::uint8_t>(sequence);
        // Leaves 33 bytes, a file that exists but is refused.
        if (n == testsupport::kShortFile) file.pop_back();
        return file;
    }

    static std::string fileOf(const char* code) { return std::string("data/sh/DAYSTAT/") + code + ".DAT"; }

    // Splits tenths of a second into seconds and nanoseconds: 25 gives kTime + 2 and 500000000.
    // Negative tenths would break the cast to unsigned.
    void setTime(const char* code, int tenths) {
        tree.setWriteTime(fileOf(code), kTime + tenths / 10, static_cast<std::uint32_t>(tenths % 10) * 100000000u);
    }

    // Plays one step. The steps that change files or the cache return from the switch; only a call
    // goes on to the checks. The step's content is what to write in a Write, but what the call
    // must return in a Call.
    void runStep(int sequence, const testsupport::CacheStep& step) {
        using testsupport::CacheStep;
        switch (step.kind) {
            case CacheStep::Write:
                tree.write(fileOf(step.code), contentOf(sequence, step.content));
                setTime(step.code, step.tenths);
                return;
            case CacheStep::Touch: setTime(step.code, step.tenths); return;
            case CacheStep::Remove: tree.remove(fileOf(step.code)); return;
            case CacheStep::Release: data::statFileCache().releaseStatCache(); return;
            case CacheStep::Call: break;
        }
        builder.code = step.code;
        builder.indexFlag = step.index ? 1 : 0;
        builder.periodType = step.period;
        // Naming the type on both sides picks the overload, which the conditional could not do
        // between two overloaded names.
        const Outcome got = run(step.order ? Indicator{data::ORDER} : Indicator{data::BIGORDER});
        // A refused call must return -1 and leave its one slot alone.
        if (step.content == testsupport::kRefused) {
            EXPECT_EQ(got.ret, -1);
            EXPECT_EQ(got.slots, (std::vector<std::uint32_t>{U}));
            return;
        }
        EXPECT_EQ(got.ret, 0);
        const float n = static_cast<float>(step.content);
        // ORDER returns n itself; BIGORDER returns n / 1000, divided as a double and then rounded
        // to a float, so content 7 gives 0.007.
        EXPECT_EQ(got.slots, (std::vector<std::uint32_t>{floatBits(step.order ? n : static_cast<float>(n / 1000.0))}))
            << "content " << step.content;
    }
};

// Long charts against the rule-by-rule walk and the exact integer conversion:
// runs of bars paired with consecutive records of every length (across the
// walk's chunks of 256 and the result runs of 512), broken by bars given 0.0,
// bars left alone, repeated and falling days, a last record cut short and
// bars past the end, for every field of both indicators.
TEST_F(StatIndicatorTest, LongChartsMatchTheLiteralWalk) {
    // The fixed seed gives the same 60 charts on each run, so a failure can be repeated.
    std::mt19937 random(2024);
    for (int chart = 0; chart < 60; ++chart) {
        std::vector<testsupport::StatRecord> records;
        std::vector<std::int32_t> days;
        // Moves on by one for each step of a run, whatever kind the run is, so the records stay in
        // rising order apart from the repeated days.
        std::int32_t day = 9000;
        const int target = 200 + static_cast<int>(random() % 2800);
        while (static_cast<int>(days.size()) < target) {
            // Drawn once for a whole run. Below 60 the run is 0 to 599 paired days, long enough to
            // cross the chunk limits; from 60 up it is 1 to 5 days of one kind.
            const std::uint32_t what = random() % 100;
            const int run = what < 60 ? static_cast<int>(random() % 600) : 1 + static_cast<int>(random() % 5);
            for (int k = 0; k < run; ++k, ++day) {
                testsupport::StatRecord r{static_cast<std::uint16_t>(day), static_cast<std::uint32_t>(random() & 0xFFFFFF),
                             static_cast<std::uint32_t>(random() & 0xFFFFFF), {}};
                for (auto& b : r.big) b = static_cast<std::uint16_t>(random());
                if (what < 70) {  // paired one by one
                    records.push_back(r);
                    days.push_back(day);
                } else if (what < 80) {  // a bar without its record: 0.0 or left alone
                    days.push_back(day);
                } else if (what < 88) {  // a record without its bar: a skip
                    records.push_back(r);
                } else if (what < 94) {  // a repeated day
                    // Two records of the same day against a single bar, so the walk has one left
                    // over.
                    records.push_back(r);
                    records.push_back(r);
                    days.push_back(day);
                } else {  // a falling day
                    records.push_back(r);
                    // The bar lies three days before the record added with it, behind days the
                    // walk may already have passed.
                    days.push_back(day - 3);
                }
            }
        }
        std::vector<std::uint8_t> file = statFile(records);
        // Takes 1 to 27 bytes off, so at least one byte of the 28 in the last record remains.
        if (chart % 3 == 1) file.resize(file.size() - 1 - random() % 27);  // the last record cut short
        // Two of these bars lie beyond the last record, and between them the days drop back to 0
        // and -2.
        if (chart % 3 == 2) days.insert(days.end(), {day + 5, 0, -2, day + 9});  // past the end
        // A new write time for each chart, as the cache is not released inside this loop.
        put(kFile, file, kTime + chart);
        setBarDays(days);
        // Offset and width say where the field lies within a record, counted from its day. They
        // are written out by hand, so the expected values do not rest on the indicators' own
        // choice of field.
        const struct {
            Indicator indicator;
            int param1, param2, offset, width;
            std::uint32_t denominator;
        } uses[] = {{data::BIGORDER, 1, 1, 8, 2, 1000}, {data::BIGORDER, 1, 2, 10, 2, 1000},
                    {data::BIGORDER, 1, 3, 12, 2, 1000}, {data::BIGORDER, 2, 1, 14, 2, 1000},
                    {data::BIGORDER, 2, 2, 16, 2, 1000}, {data::BIGORDER, 2, 3, 18, 2, 1000},
                    {data::ORDER, 1, 0, 2, 3, 1},        {data::ORDER, 2, 0, 5, 3, 1}};
        for (const auto& use : uses) {
            setParams(P(static_cast<float>(use.param1)), P(static_cast<float>(use.param2)));
            const Outcome got = run(use.indicator);
            std::vector<std::int32_t> times;
            for (const auto& b : builder.bars) times.push_back(b.time);
            std::vector<std::uint32_t> expected;
            // Works from the same file bytes and bar times as the indicator. An unpaired bar
            // expects 0.0 or an untouched slot, as the walk says; a paired one expects its field
            // divided by the denominator and rounded to a float.
            for (const data::WalkReason& p : testsupport::walkReasons(file, times)) {
                if (!p.paired()) {
                    expected.push_back(p.zero() ? Z : U);
                    continue;
                }
                const std::vector<std::uint8_t> r = testsupport::recordBytes(file, p.record);
                const std::uint32_t v = testsupport::readField(r, static_cast<std::size_t>(use.offset), use.width);
                expected.push_back(testsupport::ratioToFloat32(v, use.denominator).bits);
            }
            ASSERT_EQ(got.ret, 0);
            // Stops at the first chart and field that differ, as the charts after it would add
            // little but output.
            ASSERT_EQ(got.slots, expected) << "chart " << chart << ", field at " << use.offset;
        }
    }
}

// Plays each scripted sequence from a clean start: an empty cache and none of the files its steps
// name.
TEST_F(StatCacheTest, Sequences) {
    setBarDays({15000});
    setParams(P(1), P(1));
    int sequence = 0;
    for (const testsupport::CacheSequence& s : testsupport::cacheSequences()) {
        SCOPED_TRACE(s.name);
        // Goes into the first header byte, so the same content number gives different file bytes
        // in different sequences.
        ++sequence;
        data::statFileCache().releaseStatCache();
        // Clears what earlier sequences left behind. In the first one there is nothing to remove
        // yet, so tree.remove has to put up with a missing file.
        for (const testsupport::CacheStep& step : s.steps) tree.remove(fileOf(step.code));
        int n = 0;
        for (const testsupport::CacheStep& step : s.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << ++n);
            runStep(sequence, step);
        }
    }
}

}  // namespace
