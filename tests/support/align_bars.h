// The walk that pairs daily bars with statistics records, with an extractor
// in place of a sink, for the tests and the fuzzer that check the walk's
// pairings: each paired bar's record goes to the extractor, and the walk's
// 0.0 slots are written through the view.
#pragma once

#include "indicators/align_bars.h"

#include <cstdint>

namespace testsupport {

// extract(ByteSpan record, int32_t slot) writes the paired bar's slot.
template <class Extract>
void alignBars(const data::HostRecordView& view, data::ByteSpan file, std::int32_t barCount, Extract&& extract) {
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

}  // namespace testsupport
