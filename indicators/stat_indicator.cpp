/*
 * Takes a statistics request from the raw host record to usable file bytes, stopping at the first
 * check that fails. loadInstrumentStats must come first: it fills the path, bytes and stamp that
 * acceptStatsIntoCache then judges and offers to the cache. runStatIndicator stands in front,
 * attaching the view that its callback works through.
 */
#include "indicators/stat_indicator.h"

#include "daystat/day_stat_file.h"
#include "daystat/market.h"
#include "daystat/run_directory.h"
#include "host/host_calc_record.h"

#include <utility>

namespace data {

Refusal loadInstrumentStats(const HostRecordView& view, InstrumentStats& out) {
    if (view.periodType() != kDailyPeriod) return Refusal::WrongPeriod;
    if (!view.hasResults()) return Refusal::NoResultBuffer;
    const auto code = view.instrumentCode();
    if (!code) return Refusal::OutOfMemory;
    const auto instrument = resolveMarket(code->view(), view.isIndex());
    if (!instrument) return Refusal::NoMarket;
    if (!runDirectory()) return Refusal::NoRunDirectory;
    auto path = statPath(instrument->market, instrument->fileCode);
    if (!path) return Refusal::OutOfMemory;
    out.path = std::move(*path);
    // A missing or short file is not refused here; that shows only in acceptStatsIntoCache.
    out.file = statFileCache().loadStatBytes(out.path);
    return Refusal::None;
}

Refusal acceptStatsIntoCache(InstrumentStats& stats) {
    StatBytes& file = stats.file;
    if (file.bytes.size() < kMinStatFileSize) {
        // Tested first, since a missing file would otherwise fall through to FileTooShort.
        if (file.stamp == kMissingStamp) return Refusal::NoFile;
        // Found with enough bytes, yet none came: not opened, not read, or no memory for them.
        if (file.bytes.empty() && file.lookedUpSize >= kMinStatFileSize) return Refusal::UnreadableFile;
        return Refusal::FileTooShort;
    }
    // A hit brings the cached bytes themselves, which leave the cache as it is.
    if (!file.hit) statFileCache().updateStatCache(stats.path, file.stamp, file.bytes);
    return Refusal::None;
}

std::int32_t runStatIndicator(const void* record, Refusal& refusal,
                              std::int32_t (*run)(HostRecordView& view, Refusal& refusal)) {
    // Stands only for a null record; otherwise it is cleared before run sets its own outcome.
    refusal = Refusal::NoRecord;
    if (!record) return -1;
    HostRecordView view;
    view.attach(record);
    refusal = Refusal::None;
    return run(view, refusal);
}

}  // namespace data
