// Every value of both conversions through the DLL, under every FPU state a
// host may leave: each x87 precision with every exception unmasked, and an
// MXCSR with every exception unmasked, each rounding mode, flags already set,
// and flush-to-zero with denormals-are-zero. BIGORDER writes v / 1000 for
// every 16-bit v, ORDER every 24-bit v unscaled; each slot must hold the exact
// integer conversion's bits, and the call must leave the x87 control word and
// the whole MXCSR, flags included, exactly as it found them.
#include "tests/support/e2e_support.h"
#include "tests/support/literal_ratio.h"

#include <cstdio>
#include <vector>

using namespace testsupport;

namespace {

struct HostState {
    std::uint16_t x87;
    std::uint32_t mxcsr;
};

std::vector<HostState> hostStates() {
    const std::uint16_t x87[] = {hostkit::kX87AllUnmasked24, hostkit::kX87AllUnmasked53, hostkit::kX87AllUnmasked64};
    std::vector<HostState> states;
    int k = 0;
    for (std::uint32_t rounding = 0; rounding < 4; ++rounding)
        for (std::uint32_t flags : {0x00u, 0x3Fu})
            for (std::uint32_t ftzDaz : {0x0000u, 0x8040u})
                states.push_back({x87[k++ % 3], rounding << 13 | flags | ftzDaz});
    // The processor's defaults, as most hosts run.
    states.push_back({hostkit::kX87Default, hostkit::kMxcsrDefault});
    return states;
}

std::string describe(const HostState& s) {
    char text[64];
    std::snprintf(text, sizeof text, "x87 control %04x, MXCSR %04lx", s.x87, static_cast<unsigned long>(s.mxcsr));
    return text;
}

// A chart of count bars, all on one day, over a file of count records of that
// day: every bar is paired with the record at its own index.
class OneDayChart {
public:
    OneDayChart(const std::string& code, std::size_t count) : memory_(128u * count + (1u << 20)), record_(memory_) {
        record_.code = code;
        hostkit::Bar bar;
        bar.time = kDay * 86400 + 43200;
        record_.bars.assign(count, bar);
    }
    hostkit::RecordBuilder& record() { return record_; }
    // The record laid out afresh, every slot untouched.
    data::HostCalcRecord* build() {
        memory_.reset();
        return record_.build();
    }
    static constexpr std::uint16_t kDay = 9000;

private:
    hostkit::HostMemory memory_;
    hostkit::RecordBuilder record_;
};

// Calls fn under state and checks the state the call left and every slot.
void expectCall(hostkit::IndicatorFn fn, OneDayChart& chart, const HostState& state,
                const std::vector<std::uint32_t>& expected) {
    const data::HostCalcRecord* built = chart.build();
    const hostkit::RecordBuilder& record = chart.record();
    hostkit::FpuCallState fpu{};
    fpu.x87ControlIn = state.x87;
    fpu.mxcsrIn = state.mxcsr;
    const auto result =
        static_cast<std::int32_t>(hostkit::callChecked(reinterpret_cast<const void*>(fn), {hostkit::argOf(built)}, fpu));
    ASSERT_EQ(result, 0) << describe(state);
    EXPECT_EQ(fpu.stackDelta, 0) << describe(state);
    EXPECT_EQ(fpu.x87ControlOut, state.x87) << describe(state);
    EXPECT_EQ(fpu.x87StatusOut & 0x7F, 0) << describe(state);
    EXPECT_EQ(fpu.mxcsrOut, state.mxcsr) << describe(state);
    const auto got = record.results();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i]) FAIL() << describe(state) << ": slot " << i << " holds " << got[i] << ", not " << expected[i];
    ASSERT_TRUE(record.guardsIntact());
}

TEST(FloatStates, EveryThousandthUnderEveryHostState) {
    const std::size_t count = 65536;
    std::vector<testsupport::StatRecord> records(count);
    std::vector<std::uint32_t> expected(count);
    for (std::uint32_t v = 0; v < count; ++v) {
        records[v].day = OneDayChart::kDay;
        records[v].big[1] = static_cast<std::uint16_t>(v);  // bigOrder12
        expected[v] = testsupport::ratioToFloat32(v, 1000).bits;
    }
    const std::string dir = runDir() + "\\data\\sh\\DAYSTAT";
    makeDirectories(dir);
    writeFile(statPath(kSh, "600100"), statBytes(records));
    OneDayChart chart("600100", count);
    chart.record().setParam(1, 1.0f);
    chart.record().setParam(2, 2.0f);
    for (const HostState& state : hostStates()) expectCall(dll().bigOrder, chart, state, expected);
}

TEST(FloatStates, Every24BitIntegerUnderEveryHostState) {
    // Eight files of 2^20 records, each record carrying two values: orderValue1
    // the first half of the file's range, orderValue2 the second.
    const std::uint32_t perFile = 1u << 20;
    const std::string dir = runDir() + "\\data\\sh\\DAYSTAT";
    makeDirectories(dir);
    OneDayChart chart("600101", perFile);
    const auto states = hostStates();
    for (std::uint32_t base = 0; base < (1u << 24); base += 2 * perFile) {
        std::vector<testsupport::StatRecord> records(perFile);
        for (std::uint32_t k = 0; k < perFile; ++k) {
            records[k].day = OneDayChart::kDay;
            records[k].order1 = base + k;
            records[k].order2 = base + perFile + k;
        }
        writeFile(statPath(kSh, "600101"), statBytes(records));
        for (int field = 1; field <= 2; ++field) {
            std::vector<std::uint32_t> expected(perFile);
            for (std::uint32_t k = 0; k < perFile; ++k)
                expected[k] = testsupport::ratioToFloat32(base + (field - 1) * perFile + k, 1).bits;
            chart.record().setParam(1, static_cast<float>(field));
            for (const HostState& state : states) {
                expectCall(dll().order, chart, state, expected);
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
