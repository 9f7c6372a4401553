/*
 * Lays out one host calculation record in the arena and reads back what a call did to it. build()
 * allocates the record first, then each array it points to, and stores their 32-bit addresses;
 * parts left out keep the zero address of the zero-filled record. results() and guardsIntact()
 * read the same arena memory later, so they must run before the arena is reset.
 */
#include "hostkit/record_builder.h"

#include <cstddef>
#include <cstring>

namespace hostkit {


namespace {
// Little-endian, as every target of these tools is: one store, not four.
void storeWord(std::uint8_t* p, std::uint32_t w) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the host's words are little-endian");
    std::memcpy(p, &w, 4);
}
}  // namespace

data::HostCalcRecord* RecordBuilder::build() {
    auto* rec = static_cast<data::HostCalcRecord*>(memory_.allocate(sizeof(data::HostCalcRecord)));
    if (code) {
        char* text = static_cast<char*>(memory_.allocate(code->size() + 1));
        std::memcpy(text, code->c_str(), code->size() + 1);
        rec->instrumentCode = HostMemory::addressOf(text);
    }
    rec->indexFlag = indexFlag;
    const std::size_t count = blankBars ? *blankBars : bars.size();
    // An override changes only the number the host record states: with 3 bars and an override of
    // 5, the arrays still hold 3 bars and 3 slots.
    rec->barCount = barCountOverride ? *barCountOverride : static_cast<std::int32_t>(count);
    if (!nullBars) {
        // The extra byte keeps the request above zero bytes for a chart without bars.
        auto* raw = static_cast<std::uint8_t*>(memory_.allocate(count * data::kBarRecordSize + 1));
        static_assert(offsetof(Bar, first) == data::kBarFirstFieldOffset && offsetof(Bar, last) == 28,
                      "Bar's words lie where the host's do");
        if (!blankBars && count) std::memcpy(raw, bars.data(), count * data::kBarRecordSize);
        rec->bars = HostMemory::addressOf(raw);
        barMemory_ = raw;
    }
    rec->param1Start = param1Start;
    for (int k = 0; k < 4; ++k) {
        if (params[k].empty()) continue;
        auto* values = static_cast<std::uint8_t*>(memory_.allocate(params[k].size() * 4));
        for (std::size_t i = 0; i < params[k].size(); ++i) storeWord(values + 4 * i, params[k][i]);
        rec->params[k] = HostMemory::addressOf(values);
    }
    resultCount_ = count;
    if (!nullResults) {
        // One guard word on each side catches a write outside the slots.
        auto* raw = static_cast<std::uint32_t*>(memory_.allocate((resultCount_ + 2) * 4));
        // For 3 bars this fills 5 words, and results_[-1] and results_[3] are the guards.
        for (std::size_t i = 0; i < resultCount_ + 2; ++i) storeWord(reinterpret_cast<std::uint8_t*>(raw + i), kUntouched);
        results_ = raw + 1;
        rec->results = HostMemory::addressOf(results_);
    }
    rec->periodType = periodType;
    record_ = rec;
    return rec;
}

bool RecordBuilder::guardsIntact() const {
    return !results_ || (results_[-1] == kUntouched && results_[resultCount_] == kUntouched);
}

// While results_ is null the copy is skipped and the slots read as zeros, not as the sentinel.
std::vector<std::uint32_t> RecordBuilder::results() const {
    std::vector<std::uint32_t> out(resultCount_);
    if (results_ && resultCount_ > 0) std::memcpy(out.data(), results_, resultCount_ * 4);
    return out;
}

}  // namespace hostkit
