/*
 * Checks what HostRecordView reads from, and writes through, a host calculation record. The
 * fixture builds a record in a HostMemory and attaches the view to it; many tests then overwrite
 * words of that record directly and expect the view to show the new values, so the view has to
 * read the record at each call and not keep what it saw when attached. Arrays a test adds come
 * from the same memory, because the record refers to them by 32-bit address. A test that builds in
 * a loop resets the memory first, after which pointers from the previous round are no longer used.
 */
#include "host/host_calc_record.h"
#include "host/host_record_view.h"
#include "hostkit/record_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using data::Float32;
using data::HostCalcRecord;
using data::HostRecordView;
using hostkit::HostMemory;
using hostkit::RecordBuilder;

// Bytes in host memory, each a function of its position and a salt, so that a
// copy from the wrong element or offset shows.
std::uint8_t* patternArray(HostMemory& memory, std::size_t size, std::uint8_t salt) {
    auto* p = static_cast<std::uint8_t*>(memory.allocate(size));
    // Since 7 is odd, the values repeat only after 256 bytes: salt 1 gives 1, 8, 15 and so on.
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + salt);
    return p;
}

// Takes bits rather than floats so that any word goes in unchanged, a NaN as well as the addresses
// and start values of the series entries.
std::uint32_t* floatArray(HostMemory& memory, const std::vector<std::uint32_t>& bits) {
    auto* p = static_cast<std::uint32_t*>(memory.allocate(bits.size() * 4));
    std::memcpy(p, bits.data(), bits.size() * 4);
    return p;
}

std::uint32_t addressOf(const void* p) { return HostMemory::addressOf(p); }

class HostRecordViewTest : public ::testing::Test {
protected:
    HostCalcRecord* build() {
        // The view is attached anew at each build, since a new build gives a new record.
        record = builder.build();
        view.attach(record);
        return record;
    }

    // Members are constructed in the order declared, so memory has to stand before the builder
    // that is given it.
    HostMemory memory{1 << 20};
    RecordBuilder builder{memory};
    HostCalcRecord* record = nullptr;
    HostRecordView view;
};

TEST_F(HostRecordViewTest, ReadsEachWordAtItsOffsetAsASignedValue) {
    // Each word a different value, wrapping as 32-bit words do.
    auto plus = [](std::int32_t w, std::uint32_t d) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w) + d); };
    // The starting values put the sign change inside the run of words: from -1 the next word is 0,
    // and from INT32_MAX it is INT32_MIN. The sums are done unsigned because signed overflow is
    // undefined.
    for (std::int32_t w : {0, 1, -1, 8, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(w);
        memory.reset();
        build();
        record->headWord1 = w;
        record->headWord2 = plus(w, 1);
        record->headWord3 = plus(w, 2);
        // A wild bar count does no harm here, as the test reads no array through the view.
        record->barCount = plus(w, 3);
        record->param1Start = plus(w, 4);
        record->periodType = plus(w, 5);
        record->auxWord1 = plus(w, 6);
        record->auxWord2 = plus(w, 7);
        EXPECT_EQ(view.headWord1(), w);
        EXPECT_EQ(view.headWord2(), plus(w, 1));
        EXPECT_EQ(view.headWord3(), plus(w, 2));
        EXPECT_EQ(view.barCount(), plus(w, 3));
        EXPECT_EQ(view.param1Start(), plus(w, 4));
        EXPECT_EQ(view.periodType(), plus(w, 5));
        EXPECT_EQ(view.auxWord1(), plus(w, 6));
        EXPECT_EQ(view.auxWord2(), plus(w, 7));
    }
}

TEST_F(HostRecordViewTest, AnyNonzeroIndexFlagIsAnIndex) {
    const struct {
        std::uint32_t flag;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {2, true}, {0xFFFFFFFFu, true}, {0x80000000u, true}, {0x100, true}};
    // 0x100 has an empty low byte and 0x80000000 is negative when signed, so neither a one-byte
    // test nor a test for greater than zero would pass.
    for (const auto& c : cases) {
        builder.indexFlag = c.flag;
        memory.reset();
        build();
        EXPECT_EQ(view.isIndex(), c.expected) << std::hex << c.flag;
    }
}

TEST_F(HostRecordViewTest, TextsAreSeparateCopiesOfTheHostText) {
    const std::string longText(300, 'x');
    const struct {
        std::optional<std::string> text;  // nullopt: a null pointer
        std::string expected;
    } cases[] = {{std::nullopt, ""}, {std::string(), ""}, {std::string("600000"), "600000"},
                 {std::string("\xB0\xA1" "ab"), "\xB0\xA1" "ab"}, {longText, longText}};
    for (const auto& c : cases) {
        memory.reset();
        builder.code = c.text;
        build();
        char* aux = nullptr;
        // The instrument code goes in through the builder, the auxiliary text by hand with its
        // terminating zero. Without a text, auxText keeps what the build put there and must read
        // as empty too.
        if (c.text) {
            aux = static_cast<char*>(memory.allocate(c.text->size() + 1));
            std::memcpy(aux, c.text->c_str(), c.text->size() + 1);
            record->auxText = addressOf(aux);
        }
        {
            auto code = view.instrumentCode();
            auto auxText = view.auxText();
            // A null pointer in the record still yields an object holding an empty text, so
            // callers need not tell null from empty.
            ASSERT_TRUE(code && auxText);
            EXPECT_EQ(code->view(), c.expected);
            EXPECT_EQ(auxText->view(), c.expected);
            // The copies are the caller's own: changing them leaves the host's texts alone.
            for (char* p : {const_cast<char*>(code->c_str()), const_cast<char*>(auxText->c_str())})
                if (*p) std::memset(p, '#', std::strlen(p));
        }
        // The copies are overwritten and already destroyed at this point, so the host's texts must
        // have survived both.
        if (c.text) {
            EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(record->instrumentCode)),
                         c.text->c_str());
            EXPECT_STREQ(aux, c.text->c_str());
        }
    }
}

TEST_F(HostRecordViewTest, CopiesWholeElementsByOneBasedPosition) {
    builder.bars.resize(4);
    build();
    // The three salts differ, so a copy taken from the wrong array shows as well as one from the
    // wrong element.
    const std::uint8_t* bars = patternArray(memory, 4 * data::kBarRecordSize, 1);
    const std::uint8_t* extBars = patternArray(memory, 4 * data::kExtBarRecordSize, 2);
    const std::uint8_t* auxRecords = patternArray(memory, 4 * data::kAuxRecordSize, 3);
    record->bars = addressOf(bars);
    record->extBars = addressOf(extBars);
    record->auxRecords = addressOf(auxRecords);

    const struct {
        const char* name;
        const std::uint8_t* array;
        std::size_t size;
        int (*copy)(const HostRecordView&, std::int32_t, void*);
    } kinds[] = {
        {"copyBar", bars, data::kBarRecordSize,
         [](const HostRecordView& v, std::int32_t p, void* b) { return v.copyBar(p, b); }},
        {"copyExtBar", extBars, data::kExtBarRecordSize,
         [](const HostRecordView& v, std::int32_t p, void* b) { return v.copyExtBar(p, b); }},
        {"copyAuxRecord", auxRecords, data::kAuxRecordSize,
         [](const HostRecordView& v, std::int32_t p, void* b) {
             // The call gives no count to compare, so the lambda supplies the 1 the loop expects.
             v.copyAuxRecord(p, b);
             return 1;
         }},
    };
    for (const auto& kind : kinds) {
        // First, inner and last element of four; position 3 must come from byte offset 2 * size.
        for (std::int32_t position : {1, 3, 4}) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(position));
            // The 8 bytes past the element must still hold 0xCC afterwards, which shows that the
            // copy stopped at the element's end.
            std::vector<std::uint8_t> buffer(kind.size + 8, 0xCC);
            EXPECT_EQ(kind.copy(view, position, buffer.data()), 1);
            EXPECT_EQ(0, std::memcmp(buffer.data(), kind.array + (position - 1) * kind.size, kind.size));
            for (std::size_t i = kind.size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xCC) << "byte " << i;
        }
    }
}

TEST_F(HostRecordViewTest, NullArraysCopyNothing) {
    builder.bars.resize(2);
    builder.nullBars = true;
    build();
    std::vector<std::uint8_t> buffer(64, 0xCC);
    EXPECT_EQ(view.copyBar(1, buffer.data()), 0);
    EXPECT_EQ(view.copyExtBar(1, buffer.data()), 0);
    // With no count to look at, the unchanged buffer is the only sign that nothing was copied.
    view.copyAuxRecord(1, buffer.data());
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(64, 0xCC));
}

TEST_F(HostRecordViewTest, SeriesParameterOneGeometry) {
    // The length is barCount - start for a series and -1 otherwise; the bar index is start +
    // position - 1. Start 3 of 10 bars gives length 7, and position 5 gives index 7. A start past
    // the last bar is not clamped: 12 of 10 gives length -2.
    const struct {
        std::int32_t start, barCount;
        int isSeries;
        std::int32_t length, indexAt1, indexAt5;
    } cases[] = {
        {-1, 10, 0, -1, -1, 3},  // the bar index is computed without a test of the sign
        {INT32_MIN, 10, 0, -1, INT32_MIN, INT32_MIN + 4},
        {0, 10, 1, 10, 0, 4},
        {3, 10, 1, 7, 3, 7},
        {10, 10, 1, 0, 10, 14},
        {12, 10, 1, -2, 12, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        memory.reset();
        builder.param1Start = c.start;
        build();
        // Set by hand after the build, so the cases need no bars: the calls below work from the
        // start and the count alone.
        record->barCount = c.barCount;
        EXPECT_EQ(view.param1Start(), c.start);
        EXPECT_EQ(view.param1IsSeries(), c.isSeries);
        EXPECT_EQ(view.param1Length(), c.length);
        EXPECT_EQ(view.param1BarIndex(1), c.indexAt1);
        EXPECT_EQ(view.param1BarIndex(5), c.indexAt5);
    }
}

TEST_F(HostRecordViewTest, ParamValueRules) {
    // The last digit of each value is its index in the array, so a wrong element can be told from
    // the failure: start 3 at position 2 must give 0x3F800004.
    const std::vector<std::uint32_t> p1 = {0x3F800000, 0x3F800001, 0x3F800002, 0x3F800003, 0x3F800004, 0x3F800005};
    const std::uint32_t p2 = 0x40000000, signallingNan = 0x7FA00001;
    // Position INT32_MIN is a case of its own because start + position - 1 would overflow there;
    // positions below 1 have to be settled before the sum is formed.
    const struct {
        std::int32_t start;
        int k;
        std::int32_t position;
        std::uint32_t expected;
        int present;
    } cases[] = {
        // A single value: the position is ignored.
        {-1, 1, 0, p1[0], 1}, {-1, 1, 7, p1[0], 1}, {-1, 1, -3, p1[0], 1}, {INT32_MIN, 1, 2, p1[0], 1},
        // A series: position 1 is the series' first element.
        {3, 1, 1, p1[3], 1}, {3, 1, 2, p1[4], 1}, {0, 1, 1, p1[0], 1}, {0, 1, 3, p1[2], 1},
        // Before the first element reads the first element, never memory in front of it.
        {3, 1, 0, p1[3], 1}, {3, 1, -2, p1[3], 1}, {0, 1, 0, p1[0], 1}, {0, 1, INT32_MIN, p1[0], 1},
        // Parameters 2 to 4 always read their first float.
        {3, 2, 7, p2, 1}, {-1, 2, 0, p2, 1}, {0, 2, 5, p2, 1},
        {3, 3, 1, 0, 0},                // not supplied
        {-1, 4, 0, signallingNan, 1},   // the bits come back unchanged
        // Numbers outside 1 to 4 are parameters not supplied, not other words of the record.
        {-1, 0, 0, 0, 0}, {-1, 5, 0, 0, 0}, {-1, 6, 1, 0, 0}, {-1, -1, 0, 0, 0}, {-1, 100, 0, 0, 0},
    };
    builder.bars.resize(8);
    builder.params[0] = p1;
    // The second value is there to be ignored: reading parameter 2 by position would return it or
    // run past the array. params[2] stays empty, which makes parameter 3 the one not supplied.
    builder.params[1] = {p2, 0x40000001};
    builder.params[3] = {signallingNan};
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " k " + std::to_string(c.k) + " position " +
                     std::to_string(c.position));
        memory.reset();
        builder.param1Start = c.start;
        build();
        // 7 is neither answer, so a call that forgets to write the flag fails the check. The flag
        // pointer is optional, and the bits must be the same without it.
        int present = 7;
        EXPECT_EQ(view.paramValue(c.k, c.position, &present).bits, c.expected);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(view.paramValue(c.k, c.position).bits, c.expected);
    }
}

TEST_F(HostRecordViewTest, PresenceFlagFollowsThePointerNotTheValue) {
    builder.params[1] = {0};  // supplied, value 0.0
    builder.param1Start = 2;  // a series, but parameter 1 is not supplied
    build();
    // Both parameters read as 0.0 here, so only the flag tells a supplied zero from a parameter
    // that was not supplied.
    int present = 7;
    EXPECT_EQ(view.paramValue(1, 1, &present).bits, 0u);
    EXPECT_EQ(present, 0);
    present = 7;
    EXPECT_EQ(view.paramValue(2, 0, &present).bits, 0u);
    EXPECT_EQ(present, 1);
}

TEST_F(HostRecordViewTest, SetResultWritesExactlyTheSlotsFourBytes) {
    builder.bars.resize(5);
    build();
    view.setResult(0, Float32{0x7F800001});  // a signalling NaN passes unchanged
    view.setResult(4, Float32{0x12345678});
    view.setResult(2, data::kFloatZero);
    // Slots count from 0, unlike bar positions. Slots 1 and 3 lie between written ones and must
    // keep the builder's fill, and the first and last slots would show a write that spills into
    // the guards.
    const std::vector<std::uint32_t> expected = {0x7F800001, hostkit::kUntouched, 0, hostkit::kUntouched, 0x12345678};
    EXPECT_EQ(builder.results(), expected);
    EXPECT_TRUE(builder.guardsIntact());
}

TEST_F(HostRecordViewTest, AuxValuesAreZeroBased) {
    build();
    record->auxValues = addressOf(floatArray(memory, {0x11111111, 0x22222222, 0x33333333}));
    // Index 0 gives the first value and 2 the third; counting from 1 would give the second for 2.
    EXPECT_EQ(view.auxValue(0).bits, 0x11111111u);
    EXPECT_EQ(view.auxValue(2).bits, 0x33333333u);
}

TEST_F(HostRecordViewTest, SeriesEntries) {
    builder.bars.resize(10);
    build();
    const std::uint32_t* a = floatArray(memory, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    const std::uint32_t* b = floatArray(memory, {0xB0, 0xB1});
    const std::uint32_t* c = floatArray(memory, {0xC0});
    // values, start
    record->seriesEntries =
        addressOf(floatArray(memory, {addressOf(a), 2, addressOf(b), 0xFFFFFFFFu, 0, 5, addressOf(c), 10}));

    EXPECT_EQ(view.entryStart(1), 2);
    EXPECT_EQ(view.entryIsSeries(1), 1);
    // The length is the bar count less the start, 10 - 2 = 8, whatever the array really holds.
    // Position 3 reads element 2 + 3 - 1 = 4, which is 0xA4.
    EXPECT_EQ(view.entryLength(1), 8);
    EXPECT_EQ(view.entryValue(1, 1).bits, 0xA2u);
    EXPECT_EQ(view.entryValue(1, 3).bits, 0xA4u);

    // The start word 0xFFFFFFFF reads as -1, which marks a single value: positions 1 and 9 both
    // give element 0.
    EXPECT_EQ(view.entryStart(2), -1);
    EXPECT_EQ(view.entryIsSeries(2), 0);
    EXPECT_EQ(view.entryLength(2), -1);
    EXPECT_EQ(view.entryValue(2, 1).bits, 0xB0u);
    EXPECT_EQ(view.entryValue(2, 9).bits, 0xB0u);

    EXPECT_EQ(view.entryStart(3), 5);
    // The length comes from the start alone, so an entry with a null address still has one; only
    // reading its value gives 0.
    EXPECT_EQ(view.entryLength(3), 5);
    EXPECT_EQ(view.entryValue(3, 1).bits, 0u);  // no values

    EXPECT_EQ(view.entryLength(4), 0);
    // Unlike paramValue, entryValue does not raise a low position to 1: that would read element 10
    // of an array of one.
    EXPECT_EQ(view.entryValue(4, -9).bits, 0xC0u);  // start + position - 1 = 0
}

TEST_F(HostRecordViewTest, CloneAndReattach) {
    builder.periodType = 2;
    build();
    HostCalcRecord* first = record;
    builder.periodType = 8;
    // Built without resetting the memory, so the first record stays valid beside the second.
    HostCalcRecord* second = builder.build();

    HostRecordView copy = view.clone();
    EXPECT_EQ(copy.periodType(), 2);
    // The clone has its own link to the record, so moving the view to the second record leaves the
    // clone on the first.
    view.attach(second);
    EXPECT_EQ(view.periodType(), 8);
    EXPECT_EQ(copy.periodType(), 2);
    copy.attach(first);
    EXPECT_EQ(copy.periodType(), 2);
}

TEST_F(HostRecordViewTest, ReadingLeavesTheHostsMemoryAsItWas) {
    builder.bars.resize(3);
    builder.param1Start = 1;
    builder.params[0] = {1, 2, 3};
    builder.params[1] = {4};
    build();
    const std::uint8_t* ext = patternArray(memory, 3 * data::kExtBarRecordSize, 9);
    record->extBars = addressOf(ext);
    record->auxValues = addressOf(floatArray(memory, {5, 6}));
    record->auxRecords = addressOf(patternArray(memory, 3 * data::kAuxRecordSize, 4));
    record->seriesEntries = addressOf(floatArray(memory, {addressOf(ext), 1}));
    // The snapshot has to follow the last change to the record, or the test's own writes would
    // count as changes made by reading.
    const std::vector<std::uint8_t> before(reinterpret_cast<const std::uint8_t*>(record),
                                           reinterpret_cast<const std::uint8_t*>(record) + sizeof(HostCalcRecord));
    const std::vector<std::uint8_t> extBefore(ext, ext + 3 * data::kExtBarRecordSize);

    // One buffer serves the three copies because what they deliver is not checked here, only what
    // they leave behind.
    std::uint8_t buffer[64];
    int present;
    view.headWord1();
    view.headWord2();
    view.headWord3();
    view.instrumentCode();
    view.isIndex();
    view.barCount();
    view.copyBar(2, buffer);
    view.copyExtBar(2, buffer);
    view.param1Start();
    view.param1IsSeries();
    view.param1Length();
    view.param1BarIndex(1);
    view.paramValue(1, 1, &present);
    view.paramValue(2, 0, &present);
    view.periodType();
    view.auxValue(1);
    view.auxWord1();
    view.entryStart(1);
    view.entryIsSeries(1);
    view.entryLength(1);
    view.entryValue(1, 1);
    view.auxText();
    view.auxWord2();
    view.copyAuxRecord(2, buffer);
    view.clone().periodType();

    EXPECT_EQ(0, std::memcmp(before.data(), record, sizeof(HostCalcRecord)));
    EXPECT_EQ(0, std::memcmp(extBefore.data(), ext, extBefore.size()));
    // One slot per bar, each still holding the builder's fill, so none of the reads wrote a
    // result.
    EXPECT_EQ(builder.results(), std::vector<std::uint32_t>(3, hostkit::kUntouched));
    EXPECT_TRUE(builder.guardsIntact());
}

}  // namespace
