// The days of a tree's statistics files, learnt in one pass outside the
// screen's own process and handed to it in one file, so that the screen lays
// out each instrument's bars without reading its file first: under Wine every
// file the program opens costs round trips to the server, where a native pass
// reads 5,000 files in a few tens of milliseconds.
//
// The file: "DHDAYS1\n", then for each statistics file its path below the
// tree ("sh/DAYSTAT/600000.DAT", as the directory spells it), its size and
// the 16-bit day of each of its records, cut one included, as the walk reads
// them. All numbers little-endian: u32 path length, path, u64 size, then
// 2 bytes a record (the count follows from the size).
#pragma once

#include "daystat/byte_span.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace datahost {

// One file's entry: appended to out from the file's whole content.
void appendFileDays(std::string& out, const std::string& below, data::ByteSpan file);
extern const char kDaysMagic[8];

struct FileDays {
    std::uint64_t size = 0;
    std::uint64_t records = 0;
    const std::uint8_t* days = nullptr;  // 2 bytes a record

    std::int32_t day(std::uint64_t n) const { return days[2 * n] | days[2 * n + 1] << 8; }
    // Whole records only, at least one, each day above the one before: the
    // file whose bars (its own days) the walk pairs one by one, so that the
    // screen can take its days from here and needs its bytes only to tell why
    // a slot is 0.
    bool clean() const;
    // Its days as bar times into host memory, 32 bytes a bar, as
    // writeBarTimes writes them from the file (nothing written where bars is
    // null); the number of bars. From bar `from` on, for a clean file, whose
    // bar k is record k.
    std::size_t writeBarTimes(std::uint8_t* bars, std::size_t from = 0) const;
    // Bar i's time, for one of the bars of a clean file (whose bar i is record i).
    std::int32_t barTime(std::size_t i) const;
};

class DaysIndex {
public:
    // Over the file's bytes, which must outlive it; throws std::runtime_error
    // when they are not such a file.
    DaysIndex(const std::uint8_t* bytes, std::size_t size);
    // The entry of the file below the tree, or null.
    const FileDays* find(const std::string& below) const;

private:
    std::unordered_map<std::string, FileDays> files_;
};

}  // namespace datahost
