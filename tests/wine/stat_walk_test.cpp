// The pairing of daily bars with file records, end to end: the worked examples,
// and random files and bars against the reference walk.
#include "tests/support/walk_cases.h"
#include "tests/support/literal_fields.h"
#include "tests/support/walk.h"
#include "tests/support/e2e_support.h"

#include <random>
#include <sstream>

using namespace testsupport;

namespace {

// An indicator call and what it writes for a paired record.
struct Extractor {
    // Picks both the export to call and the form of the expected slot: thousandthBits for
    // bigOrder, orderSlot for order.
    bool big;
    float p1, p2;
    // offset and width of the field in the record; width 0: no field
    std::uint32_t offset;
    int width;
    // Reads the field out of the raw file bytes rather than the StatRecord it was built from, so
    // the expectation follows the same bytes that were written for the DLL.
    std::uint32_t value(const Bytes& file, std::uint64_t n) const {
        const std::uint32_t v = testsupport::readField(file, data::recordOffset(n) + offset, width);
        return big ? thousandthBits(v) : orderSlot(v);
    }
};

// Turns the model walk into slots, one for each reason it gives. A zero outcome is tested first
// and so gives Z even when the extractor has no field; a paired bar without a field falls through
// to U.
Slots expectedSlots(const Bytes& file, const std::vector<std::int32_t>& times, const Extractor& x) {
    Slots slots;
    for (const data::WalkReason& o : testsupport::walkReasons(file, times)) {
        if (o.zero())
            slots.push_back(Z);
        else if (o.paired() && x.width > 0)
            slots.push_back(x.value(file, o.record));
        else
            slots.push_back(U);
    }
    return slots;
}

// Clears the bars first, so the builder holds just these times. The caller owns r because the
// slots are read from it after the call; the return value is the export's own result code.
std::int32_t call(const std::string& code, const std::vector<std::int32_t>& times, const Extractor& x,
                  hostkit::RecordBuilder& r) {
    r.code = code;
    r.bars.clear();
    for (std::int32_t t : times) {
        hostkit::Bar b;
        b.time = t;
        r.bars.push_back(b);
    }
    r.setParam(1, x.p1);
    r.setParam(2, x.p2);
    return callIndicator(x.big ? dll().bigOrder : dll().order, r.build()).result;
}

// The members are big, p1, p2, offset, width: kBig11 expects the 2 bytes at offset 8, kOrder1 the
// 3 bytes at offset 2. kNoField has width 0, so its paired bars must stay U.
const Extractor kBig11{true, 1.0f, 1.0f, 8, 2}, kOrder1{false, 1.0f, 0.0f, 2, 3}, kNoField{true, 3.0f, 1.0f, 0, 0};

TEST(StatWalk, TheWorkedExamples) {
    int k = 0;
    for (const testsupport::WalkExample& e : testsupport::walkExamples()) {
        std::vector<testsupport::StatRecord> records;
        // The seed differs from record to record, so pairing with the wrong one can show in the
        // value: with k at 2, the third record gets 500 + 20 + 2 = 522.
        for (std::uint16_t d : e.records) records.push_back(distinctRecord(d, 500 + k * 10 + records.size()));
        const Bytes file = statBytes(records);
        // Each example gets a code and file of its own, 604100, 604101 and so on. As k moves on
        // here, the trace below counts examples from 1.
        const std::string code = "60" + std::to_string(4100 + k++);
        writeFile(statPath(kSh, code), file);
        const std::vector<std::int32_t> times = testsupport::timesOf(e);
        for (const Extractor& x : {kBig11, kOrder1, kNoField}) {
            SCOPED_TRACE(::testing::Message() << "example " << k << ", field offset " << x.offset);
            Slots expected;
            // One letter stands for one bar: z is Z, a dash is U, E is the encoded value 0, and a
            // digit is the index of the paired record. The order of the tests matters: for
            // kNoField, "z0-" becomes Z, U, U.
            for (const char* o = e.outcomes; *o; ++o) {
                if (*o == 'z')
                    expected.push_back(Z);
                else if (*o == '-' || x.width == 0)
                    expected.push_back(U);
                else if (*o == 'E')
                    expected.push_back(x.big ? thousandthBits(0) : orderSlot(0));
                else
                    expected.push_back(x.value(file, static_cast<std::uint64_t>(*o - '0')));
            }
            // The model is checked against the written example before the DLL is called, so a
            // failure here points at the model or the example and not at the DLL.
            ASSERT_EQ(expectedSlots(file, times, x), expected) << "the rules disagree with the example";
            hostkit::HostMemory memory(1u << 20);
            hostkit::RecordBuilder r(memory);
            EXPECT_EQ(call(code, times, x, r), 0);
            EXPECT_TRUE(slotsAre(r, expected));
        }
    }
}

// Files with rising, gapped, repeated, falling and zero days, often cut short,
// and bars in and out of order around them, against the model.
TEST(StatWalk, RandomFilesAndBarsAgreeWithTheRuleByRuleWalk) {
    // A fixed seed repeats the same draws from run to run. Adding or removing one pick changes the
    // cases that follow it.
    std::mt19937 rng(20240601);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const Extractor extractors[] = {kBig11,
                                    {true, 1.0f, 2.0f, 10, 2},
                                    {true, 1.0f, 3.0f, 12, 2},
                                    {true, 2.0f, 1.0f, 14, 2},
                                    {true, 2.0f, 0.0f, 16, 2},
                                    {true, 2.0f, 3.0f, 18, 2},
                                    kOrder1,
                                    {false, 2.0f, 0.0f, 5, 3},
                                    kNoField,
                                    {false, 0.0f, 0.0f, 0, 0}};
    hostkit::HostMemory memory(4u << 20);
    for (int c = 0; c < 400; ++c) {
        std::vector<testsupport::StatRecord> records;
        // One file in four starts at day 0 to 5, so that days at and near zero come up often.
        int day = pick(0, 3) == 0 ? pick(0, 5) : pick(10, 24000);
        const int count = pick(1, 50);
        for (int n = 0; n < count; ++n) {
            records.push_back(distinctRecord(static_cast<std::uint16_t>(day), c * 100 + n));
            const int step = pick(0, 19);
            // Out of 20 draws, 10 go to the next day, 4 skip a little, 2 repeat the day, 2 fall
            // back and 2 jump far ahead.
            day += step < 10 ? 1 : step < 14 ? pick(2, 6) : step < 16 ? 0 : step < 18 ? -pick(1, 3) : pick(7, 40);
            // The upper limit also keeps bar times within 32 bits: the latest bar day is 24800 +
            // 40, and 24840 * 86400 + 86399 is 2146262399, just under 2147483647.
            day = std::max(0, std::min(day, 24800));
        }
        Bytes file = statBytes(records);
        // 34 is 6 + 28, the start and record length that the day listing below steps by, so the
        // first record stays whole while the cut may fall inside a later one.
        if (pick(0, 2) == 0) file.resize(static_cast<std::size_t>(pick(34, static_cast<int>(file.size()))));
        const int first = records.front().day;
        // Days can fall, so the last record may lie before the first; the upper limit for bars
        // must not drop below the first day.
        const int last = std::max<int>(first, records.back().day);
        std::vector<std::int32_t> days;
        if (pick(0, 1) == 0) {
            // Bars that mostly follow the records' days, as a host's daily bars do.
            for (const testsupport::StatRecord& rec : records) {
                // The stray bar goes in before the record's own, so it can be up to two days late
                // and put the bars out of order, or be negative near day 0.
                if (pick(0, 4) == 0) days.push_back(rec.day + pick(-2, 2));
                if (pick(0, 9) < 7) days.push_back(rec.day);
            }
        } else {
            // Only the pushed value is limited, not d itself, so a walk that runs past a limit
            // gives several bars on the same day. A count of 0 makes a call without bars.
            std::int32_t d = first - pick(0, 4);
            for (int i = pick(0, 60); i > 0; --i) {
                const int move = pick(0, 19);
                d += move < 12 ? 1 : move < 15 ? pick(2, 5) : move < 17 ? 0 : move < 19 ? -pick(1, 4) : pick(5, 30);
                days.push_back(std::max(-3, std::min(d, last + 40)));
            }
        }
        std::vector<std::int32_t> times;
        for (std::int32_t d : days) {
            const std::int32_t inDay = pick(0, 86399);
            // Below zero the time of day is subtracted, so division toward zero still gives d: day
            // -1 with 3600 seconds is -90000, and -90000 / 86400 is -1.
            times.push_back(d >= 0 ? d * 86400 + inDay : d * 86400 - inDay);
        }
        // The range must match the ten entries of extractors.
        const Extractor& x = extractors[pick(0, 9)];
        const std::string code = "60" + std::to_string(5000 + c);
        writeFile(statPath(kSh, code), file);
        hostkit::RecordBuilder r(memory);
        memory.reset();
        // A refused call ends the whole test, while differing slots are reported below and the
        // remaining cases still run.
        ASSERT_EQ(call(code, times, x, r), 0) << "case " << c;
        const ::testing::AssertionResult same = slotsAre(r, expectedSlots(file, times, x));
        if (!same) {
            std::ostringstream shown;
            for (std::size_t n = 0; 6 + 28 * n < file.size(); ++n) shown << data::recordDay(data::spanOf(file), n) << ' ';
            shown << "| bars";
            for (std::int32_t t : times) shown << ' ' << t;
            ADD_FAILURE() << "case " << c << " (" << file.size() << " bytes, days " << shown.str() << "): "
                          << same.message();
        }
    }
}

}  // namespace
