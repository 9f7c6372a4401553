#include "indicators/first.h"

#include "host/host_calc_record.h"
#include "host/host_record_view.h"

#include <array>
#include <climits>
#include <cstdint>

namespace data {

namespace {
// The zero-filled buffer the call copies each bar into: a whole bar and 4 spare bytes.
using BarBuffer = std::array<std::uint8_t, 36>;

// The smallest float above the double 1e-7 (about 1.0000000117e-7); the float
// below it, about 9.9999994e-8, lies under 1e-7.
constexpr std::uint32_t kFirstThresholdBits = 0x33D6BF95;
constexpr std::uint32_t kPositiveInfinityBits = 0x7F800000;

Float32 barFloat(const BarBuffer& bar) { return Float32{hostmem::word(bar.data() + kBarFirstFieldOffset)}; }
}  // namespace

// Positive floats order as their bits do, up to infinity; NaNs lie above it.
bool exceedsFirstThreshold(Float32 f) { return f.bits >= kFirstThresholdBits && f.bits <= kPositiveInfinityBits; }

std::int32_t FIRST(const void* record, Refusal& refusal) {
    refusal = Refusal::NoRecord;
    if (!record) return -1;
    HostRecordView view;
    view.attach(record);
    BarBuffer bar{};
    std::int32_t result = -1;
    if (view.periodType() != kFirstPeriod) {
        refusal = Refusal::WrongPeriod;
    } else if (!view.hasResults()) {
        refusal = Refusal::NoResultBuffer;
    } else {
        refusal = Refusal::None;
        const std::int32_t n = view.barCount();
        for (std::int32_t i = 1; i <= n; ++i) {
            view.copyBar(i, bar.data());
            const Float32 value = barFloat(bar);
            if (exceedsFirstThreshold(value)) {
                view.setResult(n - 1, value);
                break;
            }
        }
        // n - 1 as the host's double arithmetic gives it: below INT32_MIN it
        // converts to INT32_MIN.
        result = n == INT32_MIN ? INT32_MIN : n - 1;
    }
    return result;
}

std::int32_t FIRST(const void* record) {
    Refusal ignored;
    return FIRST(record, ignored);
}

}  // namespace data
