// The only way the indicators read the host's calculation record and write its
// result buffer. The record and what it points to belong to the host; the view
// reads everything afresh on each operation and caches nothing.
#pragma once

#include "plugin/float32.h"

#include <cstdint>
#include <string>

namespace data {

class HostRecordView {
public:
    // Ends the view's use; touches neither the record nor host memory.
    void release() { record_ = nullptr; }
    HostRecordView clone() const { return *this; }
    void attach(const void* record) { record_ = static_cast<const std::uint8_t*>(record); }

    std::int32_t headWord1() const;
    std::int32_t headWord2() const;
    std::int32_t headWord3() const;
    std::string instrumentCode() const;
    int isIndex() const;
    std::int32_t barCount() const;
    int copyBar(std::int32_t position, void* buffer) const;
    int copyExtBar(std::int32_t position, void* buffer) const;
    std::int32_t param1Start() const;
    int param1IsSeries() const;
    std::int32_t param1Length() const;
    std::int32_t param1BarIndex(std::int32_t position) const;
    Float32 paramValue(int k, std::int32_t position, int* present = nullptr) const;
    void setResult(std::int32_t slot, Float32 value) const;
    std::int32_t periodType() const;
    Float32 auxValue(std::int32_t position) const;
    std::int32_t auxWord1() const;
    std::int32_t entryStart(std::int32_t entry) const;
    int entryIsSeries(std::int32_t entry) const;
    std::int32_t entryLength(std::int32_t entry) const;
    Float32 entryValue(std::int32_t entry, std::int32_t position) const;
    std::string auxText() const;
    std::int32_t auxWord2() const;
    void copyAuxRecord(std::int32_t position, void* buffer) const;

    // Not an operation of the host's accessor: lets a call refuse a record with
    // no result buffer instead of writing through a null pointer.
    bool hasResults() const;

private:
    std::uint32_t word(std::uint32_t offset) const;
    const std::uint8_t* record_ = nullptr;
};

}  // namespace data
