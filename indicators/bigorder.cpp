/*
 * Picks a 16-bit statistics field from two parameters and hands the choice to the shared daily
 * walk with a divisor of 1000. BIGORDER passes runBigOrder to runStatIndicator, which attaches the
 * view and calls it back; the lambda there supplies the field once the parameters are read.
 */
#include "indicators/bigorder.h"

#include "host/float_conversion.h"
#include "indicators/stat_indicator.h"

namespace data {

// Only param1 can lead to no field. A param2 other than 1 or 3 counts as 2, so (1, 7) gives
// bigOrder12.
std::optional<StatField> bigOrderField(std::int32_t param1, std::int32_t param2) {
    if (param1 == 1) {
        if (param2 == 1) return field::bigOrder11;
        if (param2 == 3) return field::bigOrder13;
        return field::bigOrder12;
    }
    if (param1 == 2) {
        if (param2 == 1) return field::bigOrder21;
        if (param2 == 3) return field::bigOrder23;
        return field::bigOrder22;
    }
    return std::nullopt;
}

namespace {
constexpr int kWidth = 2;
// The width is a template argument fixed at compile time, while the field is chosen at run time,
// so the six must agree.
static_assert(field::bigOrder11.width == kWidth && field::bigOrder12.width == kWidth &&
                  field::bigOrder13.width == kWidth && field::bigOrder21.width == kWidth &&
                  field::bigOrder22.width == kWidth && field::bigOrder23.width == kWidth,
              "one width for every field");

std::int32_t runBigOrder(HostRecordView& view, Refusal& refusal) {
    return runDailyRequest<kWidth, 1000>(view, refusal, ParamsRead::AfterBarCount, [](const HostRecordView& v) {
        const std::int32_t param1 = truncateToInt32(v.paramValue(1, 0));
        const std::int32_t param2 = truncateToInt32(v.paramValue(2, 0));
        return bigOrderField(param1, param2);
    });
}
}  // namespace

std::int32_t BIGORDER(const void* record, Refusal& refusal) { return runStatIndicator(record, refusal, runBigOrder); }

std::int32_t BIGORDER(const void* record) {
    Refusal ignored;
    return BIGORDER(record, ignored);
}

}  // namespace data
