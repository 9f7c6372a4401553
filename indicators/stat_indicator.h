// The part of BIGORDER and ORDER that finds and loads the instrument's
// statistics file.
#pragma once

#include "indicators/align_bars.h"
#include "daystat/stat_file_cache.h"
#include "host/float_conversion.h"
#include "host/host_record_view.h"
#include "indicators/refusal.h"

#include <optional>

namespace data {

struct InstrumentStats {
    platform::Text path;
    StatBytes file;
};

// Resolves the instrument of the record and loads its file's bytes into out;
// the reason when there is no file to load.
Refusal loadInstrumentStats(const HostRecordView& view, InstrumentStats& out);

// Whether the file is large enough to use (Refusal::None); if so the cache takes it in.
Refusal acceptStats(const InstrumentStats& stats);

// Walks the bars over the accepted file and writes, for each bar paired with
// a record of its day, the chosen field (Width bytes) / Denominator; with no
// field chosen the walk still gives its 0.0 slots. The width and denominator
// are constants, so the per-bar read and division compile to a few
// instructions.
template <int Width, std::uint32_t Denominator>
void writeStatField(const HostRecordView& view, const InstrumentStats& stats, std::int32_t barCount,
                    const std::optional<StatField>& chosen) {
    BarBuffer bar{};
    const ByteSpan file = spanOf(stats.file.bytes);
    if (!chosen) {
        alignBars(view, bar, file, barCount, [](ByteSpan, std::int32_t) {});
        return;
    }
    // The extractor has a view and the offset of its own, by value (see alignBars).
    alignBars(view, bar, file, barCount, [host = view.clone(), offset = chosen->offset](ByteSpan rec, std::int32_t slot) {
        host.setResult(slot, ratioToFloat32(static_cast<std::uint32_t>(readField(rec, offset, Width)), Denominator));
    });
}

// Attaches a view to the record, runs the indicator and releases the view; -1
// for a null record. run gives the host's result and sets the refusal.
std::int32_t runStatIndicator(const void* record, Refusal& refusal,
                              std::int32_t (*run)(HostRecordView& view, Refusal& refusal));

}  // namespace data
