#include "indicators/stat_indicator.h"

#include "daystat/day_stat_file.h"
#include "daystat/market.h"

#include <utility>

namespace data {

std::optional<InstrumentStats> loadInstrumentStats(const HostRecordView& view) {
    const auto code = view.instrumentCode();
    if (!code) return std::nullopt;
    const auto instrument = resolveMarket(code->view(), view.isIndex() == 1);
    if (!instrument) return std::nullopt;
    auto path = statPath(instrument->market, instrument->fileCode);
    if (!path) return std::nullopt;
    InstrumentStats stats{std::move(*path), {}};
    stats.file = statFileCache().loadStatBytes(stats.path);
    return stats;
}

bool acceptStats(const InstrumentStats& stats) {
    if (stats.file.bytes.size() < kMinStatFileSize) return false;
    statFileCache().updateStatCache(stats.path, stats.file.stamp, stats.file.bytes);
    return true;
}

std::int32_t runStatIndicator(const void* record, std::int32_t (*run)(HostRecordView& view)) {
    if (!record) return -1;
    HostRecordView view;
    view.attach(record);
    const std::int32_t result = run(view);
    view.release();
    return result;
}

}  // namespace data
