// Builds a host calculation record, its bars, parameters and result buffer in
// host memory, the way the host fills them before a call. Result slots are
// pre-filled with a sentinel that no indicator ever writes, so a slot a call
// left alone can be told from one it wrote.
#pragma once

#include "hostkit/float_bits.h"
#include "hostkit/host_memory.h"
#include "host/host_calc_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostkit {

// A negative quiet NaN with a payload: the indicators write only ordinary
// non-negative values, and FIRST never copies a NaN.
constexpr std::uint32_t kUntouched = 0xFFC0DEADu;

// In the host's own order, so that a chart's bars go into host memory in one copy.
struct Bar {
    std::int32_t time = 0;     // seconds since 1970-01-01
    std::uint32_t words[5] = {};  // the bar's other words, bytes 4 to 23
    std::uint32_t first = 0;   // bits of the float at byte 24, scanned by FIRST
    std::uint32_t last = 0;    // bytes 28 to 31
};
static_assert(sizeof(Bar) == data::kBarRecordSize, "a Bar is laid out as the host's bar record");

class RecordBuilder {
public:
    explicit RecordBuilder(HostMemory& memory) : memory_(memory) {}

    std::optional<std::string> code = std::string("600000");  // nullopt: a null pointer
    std::uint32_t indexFlag = 0;
    std::int32_t periodType = data::kDailyPeriod;
    std::vector<Bar> bars;
    // Instead of bars: this many zero-filled ones, for the caller to fill in
    // host memory after build() through barMemory(), sparing a copy.
    std::optional<std::size_t> blankBars;
    bool nullBars = false;
    bool nullResults = false;
    std::optional<std::int32_t> barCountOverride;  // a count other than bars.size()
    std::int32_t param1Start = -1;
    // Raw bits of each parameter's array; an empty array is a parameter not supplied.
    std::vector<std::uint32_t> params[4];

    void setParam(int k, float value) { params[k - 1] = {floatBits(value)}; }

    // Lays everything out in host memory; the record stays valid until the memory is reset.
    data::HostCalcRecord* build();

    // The bars in host memory, 32 bytes each; null before build() or with nullBars.
    std::uint8_t* barMemory() const { return barMemory_; }

    // The result slots as the call left them; slot i alone.
    std::vector<std::uint32_t> results() const;
    std::uint32_t resultAt(std::size_t i) const { return results_[i]; }
    // Whether the words just before and after the slots are as they were.
    bool guardsIntact() const;

private:
    HostMemory& memory_;
    data::HostCalcRecord* record_ = nullptr;
    std::uint32_t* results_ = nullptr;
    std::uint8_t* barMemory_ = nullptr;
    std::size_t resultCount_ = 0;
};

}  // namespace hostkit
