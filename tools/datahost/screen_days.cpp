/*
 * Parses the days file into an index from path to day array and computes bar times from those
 * arrays. The index copies the paths but not the days, so every entry points into the caller's
 * bytes. FileDays::day checks no bounds; the constructor therefore proves that an array is
 * complete before it stores the entry.
 */
#include "tools/datahost/screen_days.h"

#include "daystat/day_stat_file.h"
#include "hostkit/record_builder.h"
#include "tools/datahost/call_notes.h"
#include "tools/common/stat_check.h"

#include <cstring>
#include <stdexcept>

namespace datahost {

namespace {

std::uint64_t little(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int k = bytes; k-- > 0;) v = v << 8 | p[k];
    return v;
}

}  // namespace

bool FileDays::clean() const {
    const toolcommon::RecordLayout l = toolcommon::recordLayout(size);
    if (size < data::kMinStatFileSize || l.cutBytes != 0 || l.count == 0) return false;
    for (std::uint64_t n = 1; n < records; ++n)
        if (day(n) <= day(n - 1)) return false;
    return true;
}

// bars is where bar from goes, not bar 0, since used starts at 0. A day without a bar time takes
// no place, and only the first 4 bytes of each bar are written.
std::size_t FileDays::writeBarTimes(std::uint8_t* bars, std::size_t from) const {
    std::size_t used = 0;
    for (std::uint64_t n = from; n < records; ++n) {
        const std::optional<std::int32_t> time = barTimeOfDay(day(n));
        if (!time) continue;
        if (bars) std::memcpy(bars + used * sizeof(hostkit::Bar), &*time, sizeof *time);
        ++used;
    }
    return used;
}

std::int32_t FileDays::barTime(std::size_t i) const { return barTimeOfDay(day(i)).value_or(0); }

DaysIndex::DaysIndex(const std::uint8_t* bytes, std::size_t size) {
    const std::uint8_t* p = bytes;
    const std::uint8_t* end = p + size;
    auto bad = [] { return std::runtime_error("the days file is cut short or not one"); };
    if (size < sizeof kDaysMagic || std::memcmp(p, kDaysMagic, sizeof kDaysMagic) != 0) throw bad();
    p += sizeof kDaysMagic;
    while (p != end) {
        if (end - p < 4) throw bad();
        const std::uint64_t length = little(p, 4);
        p += 4;
        // length was read from 4 bytes but is held in 64 bits, so adding 8 for the size field
        // cannot wrap.
        if (static_cast<std::uint64_t>(end - p) < length + 8) throw bad();
        std::string below(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
        FileDays f;
        f.size = little(p, 8);
        p += 8;
        f.records = toolcommon::recordLayout(f.size).count;
        // Halving the bytes left instead of doubling records avoids an overflow when the stored
        // size is huge.
        if (static_cast<std::uint64_t>(end - p) / 2 < f.records) throw bad();
        f.days = p;
        p += 2 * f.records;
        files_.emplace(std::move(below), f);
    }
}

const FileDays* DaysIndex::find(const std::string& below) const {
    const auto it = files_.find(below);
    return it == files_.end() ? nullptr : &it->second;
}

}  // namespace datahost
