// FIRST through the real DLL, bit for bit, under every floating-point state a
// host may run with: the earliest float above 1e-7 into the last bar's slot.
#include "tests/support/first_cases.h"
#include "tests/support/e2e_support.h"

using namespace testsupport;

namespace {

TEST(First, CasesBitForBitWithEveryExceptionUnmasked) {
    for (const FpuState& fpu : kFpuStates) {
        for (const testsupport::FirstCase& c : testsupport::firstCases()) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << fpu);
            hostkit::HostMemory memory(1u << 20);
            hostkit::RecordBuilder r(memory);
            testsupport::putFirstCase(r, c);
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
