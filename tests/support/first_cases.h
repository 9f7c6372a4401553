// FIRST's cases, shared by the native unit test and the Wine test (the real
// export under every floating-point state a host may run with), and the bars
// they are laid out on.
#pragma once

#include "host/host_calc_record.h"
#include "hostkit/record_builder.h"
#include "tests/support/call_outcome.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

constexpr std::uint32_t kQuietNaN = 0x7FC00000, kNegQuietNaN = 0xFFC00000, kSignalNaN = 0x7F800001,
                        kSignalNaNHigh = 0x7FBFFFFF, kNegSignalNaN = 0xFF800001, kInf = 0x7F800000,
                        kNegInf = 0xFF800000, kDenormMin = 0x00000001, kDenormMax = 0x007FFFFF,
                        kNormMin = 0x00800000, kFloatMax = 0x7F7FFFFF, kNegZero = 0x80000000,
                        kAbove1e7 = 0x33D6BF95,  // the float nearest 1e-7, just above it
                        kBelow1e7 = 0x33D6BF94;  // the next one down, about 9.9999994e-8

struct FirstCase {
    const char* name;
    std::int32_t period;
    std::vector<std::uint32_t> floats;  // the float bits at byte 24 of each bar
    std::int32_t expected;
    std::vector<std::uint32_t> slots;
    bool nullBars = false;
    std::optional<std::int32_t> count = std::nullopt;  // a bar count other than the number of bars
};

inline std::uint32_t bitsOf(float f) { return hostkit::floatBits(f); }

inline const std::vector<FirstCase>& firstCases() {
    static const std::vector<FirstCase> all = {
        {"daily period", 8, {bitsOf(1.0f), bitsOf(2.0f)}, -1, {U, U}},
        {"period 0", 0, {bitsOf(1.0f)}, -1, {U}},
        {"period 3", 3, {bitsOf(1.0f)}, -1, {U}},
        {"no bars", 2, {}, -1, {}},
        {"single bar", 2, {bitsOf(0.5f)}, 0, {bitsOf(0.5f)}},
        {"zero, negative, then a value", 2, {0, bitsOf(-3.5f), bitsOf(2.25f)}, 2, {U, U, bitsOf(2.25f)}},
        {"the earliest qualifying value", 2, {bitsOf(0.75f), bitsOf(5.0f), 0}, 2, {U, U, bitsOf(0.75f)}},
        {"none qualifies", 2, {0, bitsOf(-1.0f), bitsOf(1e-8f), kBelow1e7, kNegZero}, 4, {U, U, U, U, U}},
        {"later bars after the first value", 2, {0, 0, 0, 0, bitsOf(3.0f), bitsOf(4.0f)}, 5,
         {U, U, U, U, U, bitsOf(3.0f)}},
        {"threshold in double", 2, {kBelow1e7, kAbove1e7, bitsOf(7.0f)}, 2, {U, U, kAbove1e7}},
        {"NaNs, infinity below, denormals and zeros never qualify",
         2,
         {kQuietNaN, 0x7FFFFFFF, kSignalNaN, kNegQuietNaN, kSignalNaNHigh, kNegSignalNaN, 0xFFFFFFFF, kNegInf, kDenormMin,
          kDenormMax, 0x80000001, kNormMin, kNegZero, 0xBF800000, 0xB3D6BF95, bitsOf(3.0f)},
         15,
         {U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, bitsOf(3.0f)}},
        {"positive infinity qualifies unchanged", 2, {kSignalNaN, kInf, bitsOf(1.0f)}, 2, {U, U, kInf}},
        {"largest float", 2, {kNegInf, kFloatMax}, 1, {U, kFloatMax}},
        {"just above the threshold", 2, {0x33D6BF96, bitsOf(0.5f)}, 1, {U, 0x33D6BF96}},
        {"bits kept exactly", 2, {0x3F800001}, 0, {0x3F800001}},
        {"only NaNs", 2, {kQuietNaN, kSignalNaN, kNegSignalNaN}, 2, {U, U, U}},
        {"missing bar array", 2, {bitsOf(9.0f), bitsOf(9.0f), bitsOf(9.0f)}, 2, {U, U, U}, true},
        {"count 0", 2, {bitsOf(2.0f), bitsOf(3.0f)}, -1, {U, U}, false, 0},
        {"count -1", 2, {bitsOf(2.0f), bitsOf(3.0f)}, -2, {U, U}, false, -1},
        {"count -5", 2, {bitsOf(9.0f)}, -6, {U}, false, -5},
        {"count INT32_MIN + 1", 2, {bitsOf(9.0f)}, INT32_MIN, {U}, false, INT32_MIN + 1},
        {"count INT32_MIN", 2, {bitsOf(9.0f)}, INT32_MIN, {U}, false, INT32_MIN},
    };
    return all;
}

// The case's bars in the record: the scanned float at byte 24, and values
// that would qualify in the neighbouring words, which FIRST must not take.
inline void putFirstCase(hostkit::RecordBuilder& r, const FirstCase& c) {
    r.periodType = c.period;
    r.bars.clear();
    for (std::uint32_t f : c.floats) {
        hostkit::Bar b;
        b.time = 86400 * 19000;
        b.first = f;
        for (std::uint32_t& w : b.words) w = bitsOf(42.0f);
        b.last = bitsOf(43.0f);
        r.bars.push_back(b);
    }
    r.nullBars = c.nullBars;
    r.barCountOverride = c.count;
}

}  // namespace testsupport
