// The walk that pairs bars with statistics records, in the forms the tests and
// the fuzzer check: walkBars with an extractor in place of a sink, and the
// reference walk's reasons as a vector.
#pragma once

#include "indicators/walk_bars.h"
#include "indicators/walk_bars_ref.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// walkBars over the view's bars: each paired bar's record goes to
// extract(ByteSpan record, int32_t slot), which writes the slot; the walk's
// 0.0 slots are written through the view.
template <class Extract>
void walkExtracting(const data::HostRecordView& view, data::ByteSpan file, std::int32_t barCount, Extract&& extract) {
    struct Sink {
        const data::HostRecordView host;
        Extract& extract;
        void wholeRun(std::int32_t slot, const std::uint8_t* records, std::uint32_t n) {
            for (std::uint32_t k = 0; k < n; ++k)
                extract(data::ByteSpan{records + static_cast<std::size_t>(data::kStatRecordSize) * k,
                                       data::kStatRecordSize},
                        slot + static_cast<std::int32_t>(k));
        }
        void paired(std::int32_t slot, data::ByteSpan record) { extract(record, slot); }
        void zero(std::int32_t slot) { host.setResult(slot, data::kFloatZero); }
    } sink{view.clone(), extract};
    data::walkBars(view.barArray(), file, barCount, sink);
}

// The reference walk's reason for each bar of the times.
inline std::vector<data::WalkReason> walkReasons(const std::vector<std::uint8_t>& file,
                                                 const std::vector<std::int32_t>& barTimes) {
    std::vector<data::WalkReason> out(barTimes.size());
    data::walkBarsRef(data::spanOf(file), barTimes.data(), barTimes.size(), out.data());
    return out;
}

// The bytes of record n, as data::recordBytes gives them.
inline std::vector<std::uint8_t> recordBytes(const std::vector<std::uint8_t>& file, std::uint64_t n) {
    const data::ByteSpan r = data::recordBytes(data::spanOf(file), n);
    return std::vector<std::uint8_t>(r.data, r.data + r.size);
}

}  // namespace testsupport
