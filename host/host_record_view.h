// The only way the indicators read the host's calculation record and write its
// result buffer. The record and what it points to belong to the host; the view
// reads everything afresh on each operation and caches nothing.
#pragma once

#include "host/float32.h"
#include "host/host_calc_record.h"
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace data {

// Host memory: 32-bit addresses, whose element arithmetic wraps as the host's
// own does, and little-endian words read byte by byte.
namespace hostmem {
inline std::uint8_t* element(std::uint32_t base, std::int32_t index, std::size_t size) {
    const std::uint32_t address = base + static_cast<std::uint32_t>(index) * static_cast<std::uint32_t>(size);
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}

inline std::uint32_t word(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Copies record number position (1-based) of the array at base; nothing, and
// 0, when the array is missing.
inline int copyElement(std::uint32_t base, std::int32_t position, std::size_t size, void* buffer) {
    if (base == 0) return 0;
    std::memcpy(buffer, element(base, position - 1, size), size);
    return 1;
}
}  // namespace hostmem

// A view owns nothing, neither the record nor a copy of it: its use ends with
// its scope, and there is nothing to release.
class HostRecordView {
public:
    HostRecordView clone() const { return *this; }
    void attach(const void* record) { record_ = static_cast<const std::uint8_t*>(record); }

    std::int32_t headWord1() const;
    std::int32_t headWord2() const;
    std::int32_t headWord3() const;
    // A copy of the text, owned by the caller; nothing when memory runs out.
    std::optional<platform::Text> instrumentCode() const;
    // Any nonzero flag marks an index.
    bool isIndex() const;
    std::int32_t barCount() const;
    int copyBar(std::int32_t position, void* buffer) const {
        return hostmem::copyElement(word(offsetof(HostCalcRecord, bars)), position, kBarRecordSize, buffer);
    }
    int copyExtBar(std::int32_t position, void* buffer) const;
    std::int32_t param1Start() const;
    int param1IsSeries() const;
    std::int32_t param1Length() const;
    std::int32_t param1BarIndex(std::int32_t position) const;
    Float32 paramValue(int k, std::int32_t position, int* present = nullptr) const;
    // The float's bits as they are: on a little-endian machine, as the host is,
    // that is its little-endian bytes, in one store.
    void setResult(std::int32_t slot, Float32 value) const {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "results are the host's little-endian words");
        std::memcpy(hostmem::element(word(offsetof(HostCalcRecord, results)), slot, 4), &value.bits, 4);
    }
    std::int32_t periodType() const;
    Float32 auxValue(std::int32_t position) const;
    std::int32_t auxWord1() const;
    std::int32_t entryStart(std::int32_t entry) const;
    int entryIsSeries(std::int32_t entry) const;
    std::int32_t entryLength(std::int32_t entry) const;
    Float32 entryValue(std::int32_t entry, std::int32_t position) const;
    std::optional<platform::Text> auxText() const;
    std::int32_t auxWord2() const;
    void copyAuxRecord(std::int32_t position, void* buffer) const;

    // Not an operation of the host's accessor: lets a call refuse a record with
    // no result buffer instead of writing through a null pointer.
    bool hasResults() const;

    // Not operations of the host's accessor: the addresses of the bar array
    // (null when missing) and of result slot 0, for a walk that reads them once
    // per call, the host leaving its record as it is while the call runs.
    const std::uint8_t* barArray() const { return hostmem::element(word(offsetof(HostCalcRecord, bars)), 0, 1); }
    std::uint8_t* resultArray() const { return hostmem::element(word(offsetof(HostCalcRecord, results)), 0, 1); }

private:
    // The per-bar operations are inline, and so is what they use.
    std::uint32_t word(std::uint32_t offset) const { return hostmem::word(record_ + offset); }
    const std::uint8_t* record_ = nullptr;
};

}  // namespace data
