// Call parameters and result values of BIGORDER and ORDER with every host FPU
// state: parameters of every kind truncate toward zero with no exception, and
// every value written is exact whatever precision the host set.
#include "tests/support/e2e_support.h"
#include "tests/support/param_cases.h"

#include <cstring>
#include <optional>

using namespace testsupport;

namespace {

// Tests here put records of known values in a real file, run the indicator on bars of matching
// days and compare every result slot with one worked out from those same records. In most of them
// the call is repeated under each state in kFpuStates, so a result that depended on the host's
// precision or rounding would differ from the expected bits.
constexpr std::int32_t D = 19700;

// Bars on the day before the first record (0.0) and on the three records' days.
const std::vector<std::int32_t> kDays = {D - 1, D, D + 1, D + 2};

// The constructor writes the file, so a Fixture must exist before the first call that uses its
// code. The records are kept because the expected slots are computed from them; each test that
// builds one rewrites the same bytes.
struct Fixture {
    testsupport::StatRecord records[3] = {distinctRecord(D, 31), distinctRecord(D + 1, 32), distinctRecord(D + 2, 33)};
    std::string code = "600400";
    Fixture() { writeFile(statPath(kSh, code), statBytes({records[0], records[1], records[2]})); }
};

TEST(StatParams, BigOrderTruncatesEveryKindOfParameterWithoutAnException) {
    const Fixture f;
    for (const FpuState& fpu : kFpuStates) {
        for (const testsupport::BigOrderParams& c : testsupport::bigOrderParamCases()) {
            SCOPED_TRACE(::testing::Message() << std::hex << "p1 " << c.p1.value_or(0xDEAD) << ", p2 "
                                              << c.p2.value_or(0xDEAD) << ", " << fpu);
            DailyRequest q(f.code, kDays);
            // An empty optional leaves the parameter as the request set it up. The 0xDEAD in the
            // trace is only a label for that case.
            if (c.p1) q.record.params[0] = {*c.p1};
            if (c.p2) q.record.params[1] = {*c.p2};
            q.record.params[2] = {bits(2.0f)};  // never read
            EXPECT_EQ(bigOrder(q, fpu.x87, fpu.mxcsr), 0);
            // Slot 0 is the bar before the first record and is 0.0 whatever the parameters. The
            // other three stay U when the parameters choose no field: the call still returns 0 but
            // leaves those slots unwritten.
            Slots expected = {Z, U, U, U};
            if (c.field)
                for (int i = 0; i < 3; ++i) expected[i + 1] = thousandthBits(testsupport::fieldValue(f.records[i], *c.field));
            EXPECT_TRUE(slotsAre(q.record, expected));
        }
    }
}

TEST(StatParams, OrderTruncatesEveryKindOfParameterWithoutAnException) {
    const Fixture f;
    for (const FpuState& fpu : kFpuStates) {
        for (const testsupport::OrderParams& c : testsupport::orderParamCases()) {
            SCOPED_TRACE(::testing::Message() << std::hex << "p1 " << c.p1.value_or(0xDEAD) << ", p2 "
                                              << c.p2.value_or(0xDEAD) << ", " << fpu);
            DailyRequest q(f.code, kDays);
            if (c.p1) q.record.params[0] = {*c.p1};
            if (c.p2) q.record.params[1] = {*c.p2};
            EXPECT_EQ(order(q, fpu.x87, fpu.mxcsr), 0);
            Slots expected = {Z, U, U, U};
            // Order values are compared as whole numbers through orderSlot, not as thousandths
            // like the BIGORDER fields.
            if (c.field)
                for (int i = 0; i < 3; ++i) expected[i + 1] = orderSlot(testsupport::fieldValue(f.records[i], *c.field));
            EXPECT_TRUE(slotsAre(q.record, expected));
        }
    }
}

// Parameter 1 as a series, read at position 0: one element before the series'
// first. That position is left open; this plug-in reads the first element and
// never the memory in front of the series, which here is a page that faults.
TEST(StatParams, ASeriesParameterOneIsReadAtItsFirstElement) {
    const Fixture f;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    auto* pages = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, 2 * info.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old;
    // The series starts exactly at the second page, so reading even one element in front of it
    // touches the no-access page and faults.
    ASSERT_TRUE(VirtualProtect(pages, info.dwPageSize, PAGE_NOACCESS, &old));
    auto* series = reinterpret_cast<std::uint32_t*>(pages + info.dwPageSize);
    const std::uint32_t values[] = {bits(2.0f), bits(1.0f), bits(7.0f), bits(1.0f)};
    std::memcpy(series, values, sizeof values);
    struct SeriesCase {
        std::int32_t start;
        int bigField, orderField;  // with parameter 2 equal to 1
    };
    // Each row expects the parameter found in values[start]. Start 0 gives 2.0, so with parameter
    // 2 at 1 BIGORDER takes field 3 and ORDER takes order2; start 2 gives 7.0, which chooses
    // nothing, marked by -1 and 0.
    const SeriesCase cases[] = {{0, 3, 2}, {1, 0, 1}, {2, -1, 0}, {3, 0, 1}};
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.start);
        for (bool big : {true, false}) {
            DailyRequest q(f.code, kDays);
            q.record.param1Start = c.start;
            // The 3.0 is a trap: reading parameter 2 at its second element would choose big field
            // 2 or 5 instead of 0 or 3.
            q.record.params[1] = {bits(1.0f), bits(3.0f)};
            data::HostCalcRecord* rec = q.build();
            // The pointer is replaced after build(), in the very record that is then passed to the
            // call.
            rec->params[0] = hostkit::HostMemory::addressOf(series);
            EXPECT_EQ(callIndicator(big ? dll().bigOrder : dll().order, rec).result, 0);
            Slots expected = {Z, U, U, U};
            for (int i = 0; i < 3; ++i) {
                const testsupport::StatRecord& r = f.records[i];
                if (big && c.bigField >= 0) expected[i + 1] = bigSlot(r, c.bigField);
                if (!big && c.orderField > 0) expected[i + 1] = orderSlot(c.orderField == 1 ? r.order1 : r.order2);
            }
            EXPECT_TRUE(slotsAre(q.record, expected));
        }
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

// The other tests take their expected bits from thousandthBits, so it is checked here against
// float literals, up to the largest 16-bit value.
TEST(StatParams, TheOracleForThousandthsKnowsItsAnchors) {
    EXPECT_EQ(thousandthBits(0), bits(0.0f));
    EXPECT_EQ(thousandthBits(1), bits(0.001f));
    EXPECT_EQ(thousandthBits(1500), bits(1.5f));
    EXPECT_EQ(thousandthBits(65535), bits(65.535f));
    EXPECT_EQ(thousandthBits(333), bits(0.333f));
}

// Every 16-bit value v in some field of some record: v / 1000 is the nearest float
// under each x87 precision, with every exception unmasked.
TEST(StatParams, EverySixteenBitValueOverAThousandIsTheNearestFloat) {
    // Rounded up: 65541 / 6 gives 10923 records, enough for all 65536 values. Value v sits in
    // record v / 6, field v % 6, so 1500 is field 0 of record 250. The last record's final two
    // fields would be 65536 and 65537 and wrap to 0 and 1.
    constexpr int kRecords = (65536 + 5) / 6;
    std::vector<testsupport::StatRecord> records(kRecords);
    std::vector<std::int32_t> days(kRecords);
    for (int n = 0; n < kRecords; ++n) {
        records[n].day = static_cast<std::uint16_t>(10000 + n);
        days[n] = 10000 + n;
        for (int j = 0; j < 6; ++j) records[n].big[j] = static_cast<std::uint16_t>(6 * n + j);
    }
    writeFile(statPath(kSh, "600401"), statBytes(records));
    std::vector<std::uint32_t> oracle(65536);
    for (std::uint32_t v = 0; v < 65536; ++v) oracle[v] = thousandthBits(v);
    for (const FpuState& fpu : kFpuStates) {
        for (int field = 0; field < 6; ++field) {
            SCOPED_TRACE(::testing::Message() << "field " << field << ", " << fpu);
            DailyRequest q("600401", days);
            // Fields 0 to 2 belong to parameter 1 = 1 and fields 3 to 5 to 2, with parameter 2
            // counting from 1 within each group: field 4 is (2, 2).
            q.record.setParam(1, field < 3 ? 1.0f : 2.0f);
            q.record.setParam(2, static_cast<float>(field % 3 + 1));
            ASSERT_EQ(bigOrder(q, fpu.x87, fpu.mxcsr), 0);
            Slots expected(kRecords);
            for (int n = 0; n < kRecords; ++n) expected[n] = oracle[records[n].big[field]];
            EXPECT_TRUE(slotsAre(q.record, expected));
        }
    }
}

TEST(StatParams, TwentyFourBitValuesAreWrittenExactly) {
    // The values sit on byte boundaries and around the top bit, where a lost byte or a sign
    // extension would show. 0x030201 has three different bytes, so a swapped order shows too. A
    // float's 24-bit significand holds each of them exactly.
    const std::uint32_t values[] = {0,        1,        0xFF,     0x100,    0xFFFF,   0x10000,  0x030201,
                                    0x7FFFFF, 0x800000, 0x800001, 0xFFFFFE, 0xFFFFFF, 0xABCDEF, 0x123456};
    std::vector<testsupport::StatRecord> records;
    std::vector<std::int32_t> days;
    for (std::uint32_t v : values) {
        testsupport::StatRecord r;
        // The size is taken before the push, so the days run upward from D without gaps.
        r.day = static_cast<std::uint16_t>(D + records.size());
        r.order1 = v;
        // The complement never equals v, because their sum is odd, so reading the wrong one of the
        // two fields fails for every record.
        r.order2 = 0xFFFFFF - v;
        days.push_back(r.day);
        records.push_back(r);
    }
    writeFile(statPath(kSz, "000402"), statBytes(records));
    for (const FpuState& fpu : kFpuStates) {
        for (int field = 1; field <= 2; ++field) {
            SCOPED_TRACE(::testing::Message() << "orderValue" << field << ", " << fpu);
            DailyRequest q("000402", days);
            q.record.setParam(1, static_cast<float>(field));
            ASSERT_EQ(order(q, fpu.x87, fpu.mxcsr), 0);
            Slots expected;
            for (const testsupport::StatRecord& r : records) expected.push_back(orderSlot(field == 1 ? r.order1 : r.order2));
            EXPECT_TRUE(slotsAre(q.record, expected));
        }
    }
}

}  // namespace
