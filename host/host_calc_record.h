// The host's calculation record as the host lays it out in its 32-bit process:
// 104 bytes of little-endian words, pointers being 32-bit addresses. The plug-in
// reads it by offset; this packed form is for programs that play the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace data {

#pragma pack(push, 1)
struct HostCalcRecord {
    std::int32_t headWord1;
    std::int32_t headWord2;
    std::int32_t headWord3;
    std::uint32_t instrumentCode;  // NUL-terminated text, may be 0
    std::uint32_t indexFlag;
    std::int32_t barCount;
    std::uint32_t bars;     // BarRecord[barCount], 32 bytes each, may be 0
    std::uint32_t extBars;  // ExtBarRecord[], 52 bytes each, may be 0
    std::int32_t param1Start;
    std::uint32_t params[4];  // float arrays of the call parameters, 0 when not supplied
    std::uint32_t results;    // float[barCount]
    std::int32_t periodType;
    std::uint32_t auxValues;  // float[]
    std::uint32_t unused64;
    std::int32_t auxWord1;
    std::uint32_t seriesEntries;  // SeriesEntry[], 8 bytes each
    std::uint32_t unused76[4];
    std::uint32_t auxText;     // NUL-terminated text, may be 0
    std::uint32_t auxRecords;  // AuxRecord[], 20 bytes each, may be 0
    std::int32_t auxWord2;
};
#pragma pack(pop)

static_assert(sizeof(HostCalcRecord) == 104, "the host's record is 104 bytes");
static_assert(offsetof(HostCalcRecord, headWord1) == 0);
static_assert(offsetof(HostCalcRecord, headWord2) == 4);
static_assert(offsetof(HostCalcRecord, headWord3) == 8);
static_assert(offsetof(HostCalcRecord, instrumentCode) == 12);
static_assert(offsetof(HostCalcRecord, indexFlag) == 16);
static_assert(offsetof(HostCalcRecord, barCount) == 20);
static_assert(offsetof(HostCalcRecord, bars) == 24);
static_assert(offsetof(HostCalcRecord, extBars) == 28);
static_assert(offsetof(HostCalcRecord, param1Start) == 32);
static_assert(offsetof(HostCalcRecord, params) == 36);
static_assert(offsetof(HostCalcRecord, results) == 52);
static_assert(offsetof(HostCalcRecord, periodType) == 56);
static_assert(offsetof(HostCalcRecord, auxValues) == 60);
static_assert(offsetof(HostCalcRecord, auxWord1) == 68);
static_assert(offsetof(HostCalcRecord, seriesEntries) == 72);
static_assert(offsetof(HostCalcRecord, auxText) == 92);
static_assert(offsetof(HostCalcRecord, auxRecords) == 96);
static_assert(offsetof(HostCalcRecord, auxWord2) == 100);

constexpr std::size_t kBarRecordSize = 32;
constexpr std::size_t kExtBarRecordSize = 52;
constexpr std::size_t kSeriesEntrySize = 8;
constexpr std::size_t kAuxRecordSize = 20;
constexpr std::size_t kBarTimeOffset = 0;
constexpr std::size_t kBarFirstFieldOffset = 24;  // the float FIRST scans

// Period types the indicators act on.
constexpr std::int32_t kDailyPeriod = 8;
constexpr std::int32_t kFirstPeriod = 2;

}  // namespace data
