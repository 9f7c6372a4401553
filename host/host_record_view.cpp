#include "host/host_record_view.h"

#include "host/host_calc_record.h"

namespace data {

namespace {

using hostmem::element;

// The index is 0-based, and the value moves as bits only, so a NaN stays out of the float
// registers.
Float32 floatAt(std::uint32_t base, std::int32_t index) { return Float32{hostmem::word(element(base, index, 4))}; }

// Address 0 gives an optional that holds an empty text, which keeps a missing text distinct from
// the empty optional of a failed copy.
std::optional<platform::Text> textAt(std::uint32_t address) {
    if (address == 0) return platform::Text();
    return platform::Text::copyOf(reinterpret_cast<const char*>(element(address, 0, 1)));
}

constexpr std::int32_t asSigned(std::uint32_t w) { return static_cast<std::int32_t>(w); }

// Index of position (1-based) in a series whose first element is at start.
std::int32_t seriesIndex(std::int32_t start, std::int32_t position) {
    // Unsigned arithmetic wraps where a signed overflow would be undefined. With start 5, position
    // 1 gives index 5 and position 3 gives 7.
    return asSigned(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(position) - 1u);
}

// The length of a series starting at start, -1 for a single value.
std::int32_t seriesLength(std::int32_t start, std::int32_t barCount) {
    // With 100 bars and start 10 the length is 90; a start equal to the bar count gives 0.
    return start < 0 ? -1 : asSigned(static_cast<std::uint32_t>(barCount) - static_cast<std::uint32_t>(start));
}

}  // namespace

std::int32_t HostRecordView::headWord1() const { return asSigned(word(offsetof(HostCalcRecord, headWord1))); }
std::int32_t HostRecordView::headWord2() const { return asSigned(word(offsetof(HostCalcRecord, headWord2))); }
std::int32_t HostRecordView::headWord3() const { return asSigned(word(offsetof(HostCalcRecord, headWord3))); }

std::optional<platform::Text> HostRecordView::instrumentCode() const { return textAt(word(offsetof(HostCalcRecord, instrumentCode))); }

bool HostRecordView::isIndex() const { return word(offsetof(HostCalcRecord, indexFlag)) != 0; }

std::int32_t HostRecordView::barCount() const { return asSigned(word(offsetof(HostCalcRecord, barCount))); }

// The buffer must hold 52 bytes; it is left untouched, and 0 returned, when the array's address is
// 0.
int HostRecordView::copyExtBar(std::int32_t position, void* buffer) const {
    return hostmem::copyElement(word(offsetof(HostCalcRecord, extBars)), position, kExtBarRecordSize, buffer);
}

std::int32_t HostRecordView::param1Start() const { return asSigned(word(offsetof(HostCalcRecord, param1Start))); }

int HostRecordView::param1IsSeries() const { return param1Start() >= 0 ? 1 : 0; }

std::int32_t HostRecordView::param1Length() const { return seriesLength(param1Start(), barCount()); }

std::int32_t HostRecordView::param1BarIndex(std::int32_t position) const {
    return seriesIndex(param1Start(), position);
}

Float32 HostRecordView::paramValue(int k, std::int32_t position, int* present) const {
    // Only parameters 1 to 4 exist; any other number reads as one not supplied,
    // never as a word outside the record.
    const std::uint32_t p = (k >= 1 && k <= 4) ? word(offsetof(HostCalcRecord, params) + 4u * (k - 1)) : 0;
    if (present) *present = p != 0 ? 1 : 0;
    if (p == 0) return kFloatZero;
    // The record's words are read here directly, not through the accessors
    // that read them, which the indicators never call.
    const std::int32_t start = asSigned(word(offsetof(HostCalcRecord, param1Start)));
    if (k != 1 || start < 0) return floatAt(p, 0);
    // A position before the series' first element (the indicators ask for 0)
    // reads that first element, never the host memory in front of the series.
    return floatAt(p, position < 1 ? start : seriesIndex(start, position));
}

bool HostRecordView::hasResults() const { return word(offsetof(HostCalcRecord, results)) != 0; }

std::int32_t HostRecordView::periodType() const { return asSigned(word(offsetof(HostCalcRecord, periodType))); }

Float32 HostRecordView::auxValue(std::int32_t position) const {
    return floatAt(word(offsetof(HostCalcRecord, auxValues)), position);
}

std::int32_t HostRecordView::auxWord1() const { return asSigned(word(offsetof(HostCalcRecord, auxWord1))); }

std::int32_t HostRecordView::entryStart(std::int32_t entry) const {
    // Entries are numbered from 1, so entry 3 begins at byte 16. Its first word is the address of
    // the values, its second the start index.
    const std::uint8_t* e = element(word(offsetof(HostCalcRecord, seriesEntries)), entry - 1, kSeriesEntrySize);
    return asSigned(hostmem::word(e + 4));
}

int HostRecordView::entryIsSeries(std::int32_t entry) const { return entryStart(entry) >= 0 ? 1 : 0; }

std::int32_t HostRecordView::entryLength(std::int32_t entry) const { return seriesLength(entryStart(entry), barCount()); }

Float32 HostRecordView::entryValue(std::int32_t entry, std::int32_t position) const {
    const std::uint8_t* e = element(word(offsetof(HostCalcRecord, seriesEntries)), entry - 1, kSeriesEntrySize);
    const std::uint32_t values = hostmem::word(e);
    if (values == 0) return kFloatZero;
    const std::int32_t start = asSigned(hostmem::word(e + 4));
    // Position counts from 1 and is not clamped as in paramValue: with start 4, position 1 reads
    // values[4].
    if (start >= 0)
        return floatAt(values, seriesIndex(start, position));
    return floatAt(values, 0);
}

std::optional<platform::Text> HostRecordView::auxText() const { return textAt(word(offsetof(HostCalcRecord, auxText))); }

std::int32_t HostRecordView::auxWord2() const { return asSigned(word(offsetof(HostCalcRecord, auxWord2))); }

// Returns nothing, so a missing array shows only in the buffer's 20 bytes staying as they were.
void HostRecordView::copyAuxRecord(std::int32_t position, void* buffer) const {
    hostmem::copyElement(word(offsetof(HostCalcRecord, auxRecords)), position, kAuxRecordSize, buffer);
}

}  // namespace data
