// FIRST through the real DLL, bit for bit, under every floating-point state a
// host may run with: the earliest float above 1e-7 into the last bar's slot.
#include "e2e_support.h"

#include <optional>

namespace e2e {
namespace {

constexpr std::uint32_t kQuietNaN = 0x7FC00000, kNegQuietNaN = 0xFFC00000, kSignalNaN = 0x7F800001,
                        kSignalNaNHigh = 0x7FBFFFFF, kNegSignalNaN = 0xFF800001, kInf = 0x7F800000,
                        kNegInf = 0xFF800000, kDenormMin = 0x00000001, kDenormMax = 0x007FFFFF,
                        kNormMin = 0x00800000, kFloatMax = 0x7F7FFFFF, kNegZero = 0x80000000,
                        kAbove1e7 = 0x33D6BF95,  // the float nearest 1e-7, just above it
                        kBelow1e7 = 0x33D6BF94;

struct FirstCase {
    const char* name;
    std::int32_t period;
    std::vector<std::uint32_t> floats;  // the float at byte 24 of each bar
    std::int32_t expected;
    Slots slots;
    bool nullBars = false;
    std::optional<std::int32_t> count = std::nullopt;
};

const std::vector<FirstCase>& cases() {
    static const std::vector<FirstCase> all = {
        {"daily period", 8, {bits(1.0f), bits(2.0f)}, -1, {U, U}},
        {"period 0", 0, {bits(1.0f)}, -1, {U}},
        {"period 3", 3, {bits(1.0f)}, -1, {U}},
        {"no bars", 2, {}, -1, {}},
        {"zero, negative, then a value", 2, {0, bits(-3.5f), bits(2.25f)}, 2, {U, U, bits(2.25f)}},
        {"the earliest qualifying value", 2, {bits(0.75f), bits(5.0f), 0}, 2, {U, U, bits(0.75f)}},
        {"none qualifies", 2, {0, bits(-1.0f), bits(1e-8f), kBelow1e7, kNegZero}, 4, {U, U, U, U, U}},
        {"threshold in double", 2, {kBelow1e7, kAbove1e7, bits(7.0f)}, 2, {U, U, kAbove1e7}},
        {"NaNs and denormals never qualify",
         2,
         {kQuietNaN, kSignalNaN, kNegQuietNaN, kSignalNaNHigh, kNegSignalNaN, kNegInf, kDenormMin, kDenormMax, kNormMin,
          kNegZero, bits(3.0f)},
         10,
         {U, U, U, U, U, U, U, U, U, U, bits(3.0f)}},
        {"positive infinity qualifies unchanged", 2, {kSignalNaN, kInf, bits(1.0f)}, 2, {U, U, kInf}},
        {"largest float", 2, {kNegInf, kFloatMax}, 1, {U, kFloatMax}},
        {"bits kept exactly", 2, {0x3F800001}, 0, {0x3F800001}},
        {"single bar", 2, {bits(0.5f)}, 0, {bits(0.5f)}},
        {"only NaNs", 2, {kQuietNaN, kSignalNaN, kNegSignalNaN}, 2, {U, U, U}},
        {"missing bar array", 2, {bits(9.0f), bits(9.0f), bits(9.0f)}, 2, {U, U, U}, true},
        {"count below zero", 2, {bits(9.0f)}, -6, {U}, false, -5},
    };
    return all;
}

TEST(First, CasesBitForBitWithEveryExceptionUnmasked) {
    for (const FpuState& fpu : kFpuStates) {
        for (const FirstCase& c : cases()) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << fpu);
            hostkit::HostMemory memory(1u << 20);
            hostkit::RecordBuilder r(memory);
            r.periodType = c.period;
            for (std::uint32_t f : c.floats) {
                hostkit::Bar b;
                b.time = 86400 * 19000;
                b.first = f;
                // The neighbouring words hold values FIRST must not take.
                for (std::uint32_t& w : b.words) w = bits(42.0f);
                b.last = bits(43.0f);
                r.bars.push_back(b);
            }
            r.nullBars = c.nullBars;
            r.barCountOverride = c.count;
            EXPECT_EQ(callIndicator(dll().first, r.build(), fpu.x87, fpu.mxcsr).result, c.expected);
            EXPECT_TRUE(slotsAre(r, c.slots));
        }
    }
}

TEST(First, RefusesANullRecordOrResultBuffer) {
    EXPECT_EQ(callIndicator(dll().first, nullptr).result, -1);
    hostkit::HostMemory memory(1u << 20);
    hostkit::RecordBuilder r(memory);
    r.periodType = 2;
    r.bars.resize(2);
    r.bars[0].first = bits(1.0f);
    r.nullResults = true;
    EXPECT_EQ(callIndicator(dll().first, r.build()).result, -1);
}

// A page that faults on any access lies right after the first bar, so reading
// any bar after the one that qualifies brings the process down.
TEST(First, ReadsNoBarAfterTheOneThatQualifies) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const DWORD page = info.dwPageSize;
    auto* pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    std::uint8_t* bar = pages + page - data::kBarRecordSize;
    const std::uint32_t value = bits(6.5f);
    for (int i = 0; i < 4; ++i) bar[data::kBarFirstFieldOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));

    hostkit::HostMemory memory(1u << 20);
    hostkit::RecordBuilder r(memory);
    r.periodType = 2;
    r.bars.resize(3);
    data::HostCalcRecord* rec = r.build();
    rec->bars = hostkit::HostMemory::addressOf(bar);
    EXPECT_EQ(callIndicator(dll().first, rec).result, 2);
    EXPECT_TRUE(slotsAre(r, {U, U, value}));
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace e2e
