// The part of BIGORDER and ORDER that finds and loads the instrument's
// statistics file.
#pragma once

#include "indicators/walk_bars.h"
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

// Checks the daily request (period type, result buffer), resolves the
// instrument of the record and loads its file's bytes into out; the reason
// when the request is refused before the file's size is looked at.
Refusal loadInstrumentStats(const HostRecordView& view, InstrumentStats& out);

// Whether the file is large enough to use (Refusal::None); if so the cache
// takes it in, when its bytes differ from the cached ones.
Refusal acceptStatsIntoCache(InstrumentStats& stats);

// The chosen field of each paired bar, Width bytes, and 0 for each bar given
// 0.0, gathered for runs of consecutive slots and written as field /
// Denominator a run at a time (0 / Denominator is 0.0). Untouched bars end a
// run; with no field chosen, paired bars are left untouched too, so that the
// walk has one instance per field width, whether a field is chosen or not.
template <int Width, std::uint32_t Denominator>
class StatFieldResults {
public:
    StatFieldResults(std::uint8_t* results, const std::optional<StatField>& chosen)
        : results_(results), offset_(chosen ? chosen->offset : 0), chosen_(chosen.has_value()) {}
    StatFieldResults(const StatFieldResults&) = delete;
    StatFieldResults& operator=(const StatFieldResults&) = delete;
    ~StatFieldResults() { flush(); }

    void wholeRun(std::int32_t slot, const std::uint8_t* records, std::uint32_t n) {
        if (!chosen_) return;
        const std::uint8_t* f = records + offset_;
        while (n > 0) {
            continueAt(slot);
            const std::uint32_t room = kRun - count_;
            const std::uint32_t m = n < room ? n : room;
            std::uint32_t* out = values_ + count_;
            for (std::uint32_t k = 0; k < m; ++k, f += static_cast<std::size_t>(kStatRecordSize)) {
                out[k] = Width == 3 ? littleEndian24(f) : littleEndian16(f);
            }
            count_ += m;
            n -= m;
            slot += static_cast<std::int32_t>(m);
        }
    }
    void paired(std::int32_t slot, ByteSpan record) {
        if (!chosen_) return;
        put(slot, static_cast<std::uint32_t>(readField(record, offset_, Width)));
    }
    void zero(std::int32_t slot) { put(slot, 0); }

private:
    static constexpr std::uint32_t kRun = 512;
    // Writes the run gathered so far and starts a new one at slot, unless slot
    // continues it and it has room.
    void continueAt(std::int32_t slot) {
        if (count_ == kRun || slot != first_ + static_cast<std::int32_t>(count_)) {
            flush();
            first_ = slot;
        }
    }
    void put(std::int32_t slot, std::uint32_t v) {
        continueAt(slot);
        values_[count_++] = v;
    }
    void flush() {
        if (count_ == 0) return;
        storeQuotients(values_, count_, Denominator, hostmem::element(hostAddress(), first_, 4));
        count_ = 0;
    }
    std::uint32_t hostAddress() const {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(results_));
    }
    std::uint8_t* const results_;
    const std::uint32_t offset_;
    const bool chosen_;
    std::int32_t first_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t values_[kRun];
};

// Walks the bars over the accepted file and writes, for each bar paired with
// a record of its day, the chosen field (Width bytes) / Denominator; with no
// field chosen the walk still gives its 0.0 slots.
template <int Width, std::uint32_t Denominator>
void writeStatField(const HostRecordView& view, const InstrumentStats& stats, std::int32_t barCount,
                    const std::optional<StatField>& chosen) {
    StatFieldResults<Width, Denominator> results(view.resultArray(), chosen);
    walkBars(view.barArray(), spanOf(stats.file.bytes), barCount, results);
}

// Where the daily request reads the call's parameters.
enum class ParamsRead { BeforeSizeTest, AfterBarCount };

// BIGORDER's and ORDER's daily request: the request checked and the file
// loaded, a file too short refused, the file taken into the cache, the bar
// count read, the bars walked; pickField reads the parameters and chooses the
// field. The steps keep the order each request has always had, reads of the
// host's record included: ORDER reads its parameter before the size test, and
// so also for a file it then refuses, BIGORDER its two once the file is taken
// and the bar count read. No result depends on where they are read; what the
// host sees read of its record, and when, stays as it was.
template <int Width, std::uint32_t Denominator, class PickField>
std::int32_t runDailyRequest(const HostRecordView& view, Refusal& refusal, ParamsRead when, PickField pickField) {
    InstrumentStats stats;
    refusal = loadInstrumentStats(view, stats);
    if (refusal != Refusal::None) return -1;
    std::optional<StatField> chosen;
    if (when == ParamsRead::BeforeSizeTest) chosen = pickField(view);
    refusal = acceptStatsIntoCache(stats);
    if (refusal != Refusal::None) return -1;
    const std::int32_t barCount = view.barCount();
    if (when == ParamsRead::AfterBarCount) chosen = pickField(view);
    writeStatField<Width, Denominator>(view, stats, barCount, chosen);
    return 0;
}

// Attaches a view to the record and runs the indicator; -1 for a null
// record. run gives the host's result and sets the refusal.
std::int32_t runStatIndicator(const void* record, Refusal& refusal,
                              std::int32_t (*run)(HostRecordView& view, Refusal& refusal));

}  // namespace data
