/*
 * Selects one of two 24-bit fields by a single parameter and runs it unscaled through the same
 * runStatIndicator and runDailyRequest path as BIGORDER, but with the parameters read before the
 * size test.
 */
#include "indicators/order.h"

#include "host/float_conversion.h"
#include "indicators/stat_indicator.h"

namespace data {

std::optional<StatField> orderField(std::int32_t param1) {
    if (param1 == 1) return field::orderValue1;
    if (param1 == 2) return field::orderValue2;
    return std::nullopt;
}

namespace {
constexpr int kWidth = 3;
static_assert(field::orderValue1.width == kWidth && field::orderValue2.width == kWidth, "one width for every field");

std::int32_t runOrder(HostRecordView& view, Refusal& refusal) {
    // Truncation makes 1.9 select orderValue1, while 0.9 becomes 0 and selects nothing.
    return runDailyRequest<kWidth, 1>(view, refusal, ParamsRead::BeforeSizeTest, [](const HostRecordView& v) {
        return orderField(truncateToInt32(v.paramValue(1, 0)));
    });
}
}  // namespace

std::int32_t ORDER(const void* record, Refusal& refusal) { return runStatIndicator(record, refusal, runOrder); }

std::int32_t ORDER(const void* record) {
    Refusal ignored;
    return ORDER(record, ignored);
}

}  // namespace data
