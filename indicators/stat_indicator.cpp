#include "indicators/stat_indicator.h"

#include "daystat/day_stat_file.h"
#include "daystat/market.h"

namespace data {

std::optional<InstrumentStats> loadInstrumentStats(const HostRecordView& view) {
    const std::string code = view.instrumentCode();
    const auto instrument = resolveMarket(code, view.isIndex() == 1);
    if (!instrument) return std::nullopt;
    InstrumentStats stats;
    stats.path = statPath(instrument->market, instrument->fileCode);
    stats.file = statFileCache().loadStatBytes(stats.path);
    return stats;
}

bool acceptStats(const InstrumentStats& stats) {
    if (stats.file.bytes->size() < kMinStatFileSize) return false;
    statFileCache().updateStatCache(stats.path, stats.file.stamp, stats.file.bytes);
    return true;
}

std::int32_t runStatIndicator(const void* record, std::int32_t (*run)(HostRecordView& view)) {
    if (!record) return -1;
    HostRecordView view;
    view.attach(record);
    std::int32_t result;
    try {
        result = run(view);
    } catch (...) {
        result = -1;
    }
    view.release();
    return result;
}

}  // namespace data
