// walkBars against its reference form, walkBarsRef, and both against the
// worked examples; the reasons the reference gives each bar.
#include "tests/support/walk.h"
#include "tests/support/walk_cases.h"
#include "tests/support/stat_file_builder.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using data::ByteSpan;
using hostkit::kUntouched;

constexpr std::int32_t kDay = 86400;

// The extractor writes 2^23 + the record's orderValue1 (as far as its bytes
// go): a value no slot holds otherwise. Record n of a test file holds n + 1.
std::uint32_t markerBits(std::uint32_t marker) { return 0x4B000000u | marker; }
std::uint32_t R(std::uint32_t n) { return markerBits(n + 1); }  // paired with record n
constexpr std::uint32_t Z = 0;                                  // given 0.0
constexpr std::uint32_t U = kUntouched;                         // left as the host passed it
const std::uint32_t E = markerBits(0);                          // paired with no bytes

std::vector<std::uint8_t> statFile(const std::vector<std::uint32_t>& days, std::mt19937* random = nullptr) {
    std::vector<testsupport::StatRecord> records;
    for (std::size_t n = 0; n < days.size(); ++n) {
        testsupport::StatRecord r;
        r.day = static_cast<std::uint16_t>(days[n]);
        r.order1 = static_cast<std::uint32_t>(n + 1);  // the marker
        if (random) {
            r.order2 = (*random)() & 0xFFFFFF;
            for (std::uint16_t& v : r.big) v = static_cast<std::uint16_t>((*random)());
            r.unread = static_cast<std::uint64_t>((*random)()) << 32 | (*random)();
        }
        records.push_back(r);
    }
    return testsupport::statFileBytes(records, 0x5A5A5A5A5A5Aull);
}

std::vector<std::int32_t> timesOfDays(const std::vector<std::int32_t>& days) {
    std::vector<std::int32_t> times;
    for (std::int32_t d : days) times.push_back(d * kDay);
    return times;
}

struct Pairing {
    std::int32_t slot;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Pairing& o) const { return slot == o.slot && bytes == o.bytes; }
};

struct WalkResult {
    std::vector<std::uint32_t> results;
    std::vector<Pairing> pairings;
    bool guardsIntact;
};

struct WalkInput {
    std::vector<std::uint8_t> file;
    std::vector<std::int32_t> barTimes;
    bool nullBars = false;
    std::optional<std::int32_t> barCount;  // a count other than the number of bars
};

WalkInput input(std::vector<std::uint8_t> file, std::vector<std::int32_t> barTimes, bool nullBars = false,
                std::optional<std::int32_t> barCount = std::nullopt) {
    return {std::move(file), std::move(barTimes), nullBars, barCount};
}

// The marker the extractor writes for a record's bytes.
std::uint32_t markerOf(const std::uint8_t* r, std::size_t size) {
    std::uint32_t marker = 0;
    for (std::size_t k = 0; k < 3; ++k)
        if (2 + k < size) marker |= static_cast<std::uint32_t>(r[2 + k]) << (8 * k);
    return markerBits(marker);
}

WalkResult runWalk(hostkit::HostMemory& memory, const WalkInput& in) {
    hostkit::RecordBuilder builder(memory);
    for (std::int32_t t : in.barTimes) {
        hostkit::Bar bar;
        bar.time = t;
        bar.first = 0x3F800000;
        builder.bars.push_back(bar);
    }
    builder.nullBars = in.nullBars;
    builder.barCountOverride = in.barCount;
    data::HostRecordView view;
    view.attach(builder.build());
    WalkResult out;
    testsupport::walkExtracting(view, ByteSpan{in.file.data(), in.file.size()}, view.barCount(),
                    [&](ByteSpan r, std::int32_t slot) {
                        out.pairings.push_back({slot, std::vector<std::uint8_t>(r.data, r.data + r.size)});
                        view.setResult(slot, data::Float32{markerOf(r.data, r.size)});
                    });
    out.results = builder.results();
    out.guardsIntact = builder.guardsIntact();
    return out;
}

// What the rules give for the same input: the bars' times as the walk reads
// them (none for a count of 0 or less, 0 for a bar the host's array lacks).
WalkResult rulesFor(const WalkInput& in) {
    std::vector<std::int32_t> times;
    const std::int32_t count = in.barCount.value_or(static_cast<std::int32_t>(in.barTimes.size()));
    for (std::int32_t i = 0; i < count; ++i) times.push_back(in.nullBars ? 0 : in.barTimes[static_cast<std::size_t>(i)]);
    WalkResult out;
    out.results.assign(in.barTimes.size(), U);
    out.guardsIntact = true;
    const std::vector<data::WalkReason> reasons = testsupport::walkReasons(in.file, times);
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        const auto slot = static_cast<std::int32_t>(i);
        if (reasons[i].zero()) out.results[i] = Z;
        if (!reasons[i].paired()) continue;
        const std::vector<std::uint8_t> bytes = testsupport::recordBytes(in.file, reasons[i].record);
        out.pairings.push_back({slot, bytes});
        out.results[i] = markerOf(bytes.data(), bytes.size());
    }
    return out;
}

// The slots an example's outcomes name.
std::vector<std::uint32_t> slotsOf(const char* outcomes) {
    std::vector<std::uint32_t> slots;
    for (const char* o = outcomes; *o; ++o)
        slots.push_back(*o == 'z' ? Z : *o == '-' ? U : *o == 'E' ? E : R(static_cast<std::uint32_t>(*o - '0')));
    return slots;
}

class WalkBars : public ::testing::Test {
protected:
    // Runs the walk; it must agree with the rules and with the expected slots.
    void expectWalk(const WalkInput& in, const std::vector<std::uint32_t>& expected) {
        memory.reset();
        const WalkResult walk = runWalk(memory, in);
        const WalkResult rules = rulesFor(in);
        EXPECT_EQ(walk.results, expected) << "the walk";
        EXPECT_EQ(rules.results, expected) << "the rules";
        EXPECT_TRUE(walk.pairings == rules.pairings);
        EXPECT_TRUE(walk.guardsIntact);
    }

    hostkit::HostMemory memory{4 << 20};
};

TEST_F(WalkBars, WalkExamples) {
    for (const testsupport::WalkExample& e : testsupport::walkExamples()) {
        SCOPED_TRACE(::testing::Message() << "records " << ::testing::PrintToString(e.records) << ", bars "
                                          << ::testing::PrintToString(testsupport::timesOf(e)));
        const std::vector<std::uint32_t> days(e.records.begin(), e.records.end());
        expectWalk(input(statFile(days), testsupport::timesOf(e)), slotsOf(e.outcomes));
    }
}

TEST_F(WalkBars, BarDayNumberTruncatesTowardZero) {
    const struct {
        std::int32_t time, day;
    } cases[] = {{0, 0},       {86399, 0},      {86400, 1},     {-1, 0},          {-86399, 0},
                 {-86400, -1}, {-86401, -1},    {172799, 1},    {INT32_MAX, data::kLastBarDay}, {INT32_MIN, data::kFirstBarDay}};
    for (const auto& c : cases) EXPECT_EQ(data::barDayNumber(c.time), c.day) << c.time;
}

// The walk's division-free test against its definition, at every day's edges,
// the ends of the int32 range, the last day (24855, cut short, whose range as
// unsigned numbers reaches the negative times) and the days whose multiple of
// 86400 no longer fits 32 bits (49711 * 86400 wraps to 63104).
TEST_F(WalkBars, BarOfLaterDayIsItsDayNumber) {
    const std::int64_t days[] = {0, 1, 2, 19000, 24854, 24855, 24856, 49710, 49711, 49712, 65535};
    std::vector<std::int64_t> times = {INT32_MIN, INT32_MIN + 1, -86401, -86400, -1, 0, 1, 63103, 63104, 149503,
                                       149504, INT32_MAX - 1, INT32_MAX};
    for (std::int64_t d : days)
        for (std::int64_t k : {-2, -1, 0, 1, 86398, 86399, 86400, 86401}) times.push_back(d * 86400 + k);
    for (std::int64_t d : days) {
        for (std::int64_t t : times) {
            if (t < INT32_MIN || t > INT32_MAX) continue;
            const auto time = static_cast<std::int32_t>(t);
            const bool expected = d >= 1 && d <= data::kLastWholeDay && data::barDayNumber(time) == d;
            EXPECT_EQ(data::isBarOfLaterDay(time, static_cast<std::uint32_t>(d)), expected) << d << " " << t;
        }
    }
}

// A record of day 0 pairs with a bar from -86399 to 86399 seconds.
TEST_F(WalkBars, BarTimesAroundDayZero) {
    const struct {
        std::int32_t time;
        std::uint32_t expected;
    } cases[] = {{-86399, R(0)}, {-1, R(0)},  {0, R(0)},        {86399, R(0)},   {86400, R(1)},
                 {-86400, Z},    {-86401, Z}, {INT32_MIN, Z}, {INT32_MAX, U}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        expectWalk(input(statFile({0, 1}), {c.time}), {c.expected});
    }
}

TEST_F(WalkBars, MissingBarsAreAllOfDayZero) {
    expectWalk(input(statFile({0, 5}), {5 * kDay, 5 * kDay, 5 * kDay}, true), {R(0), Z, Z});
    expectWalk(input(statFile({3}), {3 * kDay, 3 * kDay}, true), {Z, Z});
}

TEST_F(WalkBars, NoBarsNoWalk) {
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        expectWalk(input(statFile({10}), timesOfDays({10, 10}), false, count), {U, U});
    }
}

TEST_F(WalkBars, RecordsCutShortByTheEndOfTheFile) {
    std::vector<std::uint8_t> file = statFile({10, 300});
    file.resize(6 + 28 + 5);  // record 1 keeps its day and its orderValue1
    expectWalk(input(file, timesOfDays({10, 300})), {R(0), R(1)});
    file.resize(6 + 28 + 1);  // record 1's day keeps its low byte: 300 reads as 44
    expectWalk(input(file, timesOfDays({10, 44})), {R(0), E});
    expectWalk(input(file, timesOfDays({10, 300})), {R(0), U});

    memory.reset();
    const WalkResult fast = runWalk(memory, input(file, timesOfDays({10, 44})));
    ASSERT_EQ(fast.pairings.size(), 2u);
    EXPECT_EQ(fast.pairings[0].bytes.size(), 28u);
    EXPECT_EQ(fast.pairings[1].bytes, std::vector<std::uint8_t>{44});
}

// Random record days (rising, with gaps, repeating, falling), files ending
// early or inside a record, and bars in and past the data, of day 0, negative
// or in random order: the fast walk must do exactly what the rules do.
class RandomWalk {
public:
    explicit RandomWalk(unsigned seed) : random_(seed) {}

    WalkInput next() {
        WalkInput in;
        std::vector<std::uint32_t> days = recordDays();
        in.file = statFile(days, &random_);
        if (pick(3) == 0) in.file.resize(in.file.size() - std::min<std::size_t>(in.file.size(), 1 + pick(27)));
        if (pick(20) == 0) in.file.resize(pick(40));
        in.barTimes = barTimes(days);
        in.nullBars = pick(25) == 0;
        return in;
    }

private:
    std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
    std::int32_t between(std::int32_t lo, std::int32_t hi) {
        return lo + static_cast<std::int32_t>(pick(static_cast<std::uint32_t>(hi - lo + 1)));
    }

    std::vector<std::uint32_t> recordDays() {
        const std::uint32_t count = pick(31);
        std::vector<std::uint32_t> days;
        std::int32_t day = pick(4) == 0 ? 0 : between(0, 300);
        const int mode = static_cast<int>(pick(4));
        for (std::uint32_t n = 0; n < count; ++n) {
            days.push_back(static_cast<std::uint32_t>(day));
            std::int32_t step = mode == 0 ? between(1, 4) : mode == 1 ? between(0, 2) : between(-3, 4);
            if (mode == 3) step = between(-40, 40);
            day = std::clamp(day + step, 0, 65535);
        }
        if (pick(10) == 0 && !days.empty()) days[pick(static_cast<std::uint32_t>(days.size()))] = 60000 + pick(5535);
        return days;
    }

    std::int32_t dayTime(std::int32_t day) {
        std::int64_t t = static_cast<std::int64_t>(day) * kDay;
        if (day > 0) t += pick(kDay);
        else if (day < 0) t -= pick(kDay);
        else t += between(-(kDay - 1), kDay - 1);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
    }

    std::vector<std::int32_t> barTimes(const std::vector<std::uint32_t>& days) {
        const std::uint32_t count = pick(41);
        const std::int32_t first = days.empty() ? between(0, 300) : static_cast<std::int32_t>(days.front());
        const std::int32_t last = days.empty() ? first : static_cast<std::int32_t>(days.back());
        std::int32_t walking = first - between(0, 3);
        std::vector<std::int32_t> times;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::int32_t day;
            const std::uint32_t kind = pick(20);
            if (kind < 12) {
                walking += between(0, 3);
                day = walking;
            } else if (kind < 15 && !days.empty()) {
                day = static_cast<std::int32_t>(days[pick(static_cast<std::uint32_t>(days.size()))]);
            } else if (kind < 17) {
                day = last + between(1, 50);
            } else if (kind == 17) {
                day = 0;
            } else if (kind == 18) {
                day = between(-400, -1);
            } else {
                day = between(0, data::kLastBarDay);
            }
            times.push_back(dayTime(std::clamp(day, data::kFirstBarDay, data::kLastBarDay)));
        }
        if (pick(4) == 0) std::shuffle(times.begin(), times.end(), random_);
        return times;
    }

    std::mt19937 random_;
};

TEST_F(WalkBars, FastWalkMatchesTheRules) {
    RandomWalk random(20110506);
    for (int i = 0; i < 5000; ++i) {
        const WalkInput in = random.next();
        memory.reset();
        const WalkResult fast = runWalk(memory, in);
        const WalkResult rules = rulesFor(in);
        ASSERT_EQ(fast.results, rules.results) << "case " << i << ": file of " << in.file.size() << " bytes, bars "
                                               << ::testing::PrintToString(in.barTimes);
        ASSERT_TRUE(fast.pairings == rules.pairings) << "case " << i;
        ASSERT_TRUE(fast.guardsIntact) << "case " << i;
    }
}

// Each reason's kind says what the bar's record is: a whole one, one cut short
// or none; given 0 after a bar of the same day or not; left alone past the
// end of the data or not.
TEST_F(WalkBars, ReasonsTellTheRecordAndTheBarBefore) {
    RandomWalk random(12345);
    for (int round = 0; round < 3000; ++round) {
        const WalkInput in = random.next();
        const std::vector<data::WalkReason> reasons = testsupport::walkReasons(in.file, in.barTimes);
        ASSERT_EQ(reasons.size(), in.barTimes.size());
        for (std::size_t i = 0; i < reasons.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " bar " << i);
            const data::WalkReason r = reasons[i];
            const std::size_t bytes = testsupport::recordBytes(in.file, r.record).size();
            const bool pastEnd = data::recordOffset(r.record) >= in.file.size();
            const bool sameDayBefore = i > 0 && data::barDayNumber(in.barTimes[i - 1]) == data::barDayNumber(in.barTimes[i]);
            EXPECT_EQ(r.paired() + r.zero() + r.leftAlone(), 1);
            if (r.paired()) {
                EXPECT_EQ(r.kind == data::WalkReason::Paired, bytes == 28);
                EXPECT_EQ(r.kind == data::WalkReason::PairedNoBytes, bytes == 0);
                if (!pastEnd) {
                    EXPECT_EQ(data::recordDay(data::spanOf(in.file), r.record), data::barDayNumber(in.barTimes[i]));
                }
            }
            if (r.zero()) {
                EXPECT_EQ(r.kind == data::WalkReason::ZeroBarRepeated, sameDayBefore);
            }
            if (r.leftAlone()) {
                EXPECT_EQ(r.kind == data::WalkReason::LeftPastEnd, pastEnd);
            }
        }
    }
}

}  // namespace
