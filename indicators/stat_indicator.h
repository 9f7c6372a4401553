// The part of BIGORDER and ORDER that finds and loads the instrument's
// statistics file.
#pragma once

#include "daystat/stat_file_cache.h"
#include "plugin/host_record_view.h"

#include <optional>
#include <string>

namespace data {

struct InstrumentStats {
    std::string path;
    StatBytes file;
};

// Resolves the instrument of the record and loads its file's bytes; nothing
// when the code belongs to no market.
std::optional<InstrumentStats> loadInstrumentStats(const HostRecordView& view);

// Whether the file is large enough to use; if so the cache takes it in.
bool acceptStats(const InstrumentStats& stats);

// Attaches a view to the record, runs the indicator and releases the view; -1
// for a null record, and when memory runs out (nothing has been written then:
// allocation happens only before the walk).
std::int32_t runStatIndicator(const void* record, std::int32_t (*run)(HostRecordView& view));

}  // namespace data
