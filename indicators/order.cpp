#include "indicators/order.h"

#include "daystat/align_bars.h"
#include "indicators/float_conversion.h"
#include "indicators/stat_indicator.h"
#include "plugin/host_calc_record.h"

namespace data {

std::optional<StatField> orderField(std::int32_t param1) {
    if (param1 == 1) return field::orderValue1;
    if (param1 == 2) return field::orderValue2;
    return std::nullopt;
}

namespace {
constexpr int kWidth = 3;
static_assert(field::orderValue1.width == kWidth && field::orderValue2.width == kWidth, "one width for every field");

std::int32_t runOrder(HostRecordView& view) {
    if (view.periodType() != kDailyPeriod || !view.hasResults()) return -1;
    const auto stats = loadInstrumentStats(view);
    if (!stats) return -1;
    const std::int32_t param1 = truncateToInt32(view.paramValue(1, 0));
    if (!acceptStats(*stats)) return -1;
    const std::int32_t barCount = view.barCount();
    const auto chosen = orderField(param1);
    BarBuffer bar{};
    const ByteSpan file = spanOf(*stats->file.bytes);
    if (!chosen) {
        alignBars(view, bar, file, barCount, [](ByteSpan, std::int32_t) {});
        return 0;
    }
    // The field's offset and a view of the extractor's own, by value (see
    // alignBars); every field read here has the same width, a constant.
    const std::uint32_t offset = chosen->offset;
    alignBars(view, bar, file, barCount, [host = view.clone(), offset](ByteSpan rec, std::int32_t slot) {
        host.setResult(slot, ratioToFloat32(static_cast<std::uint32_t>(readField(rec, offset, kWidth)), 1));
    });
    return 0;
}
}  // namespace

std::int32_t ORDER(const void* record) { return runStatIndicator(record, runOrder); }

}  // namespace data
