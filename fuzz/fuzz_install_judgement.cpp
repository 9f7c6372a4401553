// install's judgement of a new statistics file over the one in place, on
// arbitrary pairs: it refuses exactly the files that lose a record or a day
// of the file in place, end on an older day, or have a fault (fewer than 34
// bytes, a record cut short, days that repeat or fall), and counts the days
// it rewrites, all as a plain reading of the two files finds them.
//
// Input: a flag byte, then either the two files raw (bit 7: the new file's
// size in the next two bytes, the file in place the rest), or records shared
// by both, so that pairs that differ by a few days are common: a start day
// (two bytes), then 4 bytes a record: the step from the day before (signed),
// which files hold it (bit 0 the new, bit 1 the one in place), and a value in
// each. Bit 0 of the flag: a file in place exists; bits 1 and 2: the new file
// and the one in place end that many bytes short (the byte after the start day).
#include "fuzz/fuzz_require.h"
#include "tools/statfile/install_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using fuzzing::require;

// A file read plainly: record n starts at 6 + 28 n, its day the two bytes
// there (0 for a byte past the end), a cut record counting as a record.
struct Plain {
    std::size_t size = 0;
    std::vector<std::int32_t> days;
    std::map<std::int32_t, std::vector<std::uint8_t>> lastRecordOfDay;
    bool cut = false;
    bool rising = true;
};

Plain plainOf(const std::vector<std::uint8_t>& f) {
    Plain p;
    p.size = f.size();
    for (std::size_t at = 6; at < f.size(); at += 28) {
        const std::int32_t day = f[at] | (at + 1 < f.size() ? f[at + 1] << 8 : 0);
        if (!p.days.empty() && day <= p.days.back()) p.rising = false;
        p.days.push_back(day);
        const std::size_t end = at + 28 < f.size() ? at + 28 : f.size();
        p.lastRecordOfDay[day].assign(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(end));
        p.cut = end - at < 28;
    }
    return p;
}

void putRecord(std::vector<std::uint8_t>& file, std::uint16_t day, std::uint8_t value) {
    std::uint8_t record[28] = {static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(day >> 8)};
    for (int k = 2; k < 20; ++k) record[k] = static_cast<std::uint8_t>(value * k);
    file.insert(file.end(), record, record + 28);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    std::vector<std::uint8_t> fresh, old;
    if (flags & 0x80) {
        if (size < 3) return 0;
        const std::size_t freshSize = std::min<std::size_t>(data[1] | data[2] << 8, size - 3);
        fresh.assign(data + 3, data + 3 + freshSize);
        old.assign(data + 3 + freshSize, data + size);
    } else {
        if (size < 4) return 0;
        fresh.assign(6, 0);
        old.assign(6, 0);
        std::uint16_t day = static_cast<std::uint16_t>(data[1] | data[2] << 8);
        const std::uint8_t shortBy = data[3];
        for (std::size_t at = 4; at + 4 <= size; at += 4) {
            day = static_cast<std::uint16_t>(day + static_cast<std::int8_t>(data[at]));
            if (data[at + 1] & 1) putRecord(fresh, day, data[at + 2]);
            if (data[at + 1] & 2) putRecord(old, day, data[at + 3]);
        }
        if (flags & 2) fresh.resize(fresh.size() - std::min<std::size_t>(shortBy % 29, fresh.size()));
        if (flags & 4) old.resize(old.size() - std::min<std::size_t>(shortBy / 29 % 29, old.size()));
    }
    const bool inPlace = flags & 1;
    const statfile::InstallJudgement j =
        statfile::judgeInstall(fresh, inPlace ? std::optional<std::vector<std::uint8_t>>(old) : std::nullopt);

    const Plain f = plainOf(fresh);
    const bool faulty = fresh.size() < 34 || f.cut || !f.rising;
    require(j.faults.empty() == !faulty, "a fault of the new file");
    bool loses = false;
    std::uint64_t rewritten = 0;
    if (inPlace) {
        const Plain o = plainOf(old);
        loses = f.days.size() < o.days.size();
        for (const auto& [day, record] : o.lastRecordOfDay) {
            const auto at = f.lastRecordOfDay.find(day);
            if (at == f.lastRecordOfDay.end())
                loses = true;
            else if (at->second != record)
                ++rewritten;
        }
        if (!f.days.empty() && !o.days.empty() && f.days.back() < o.days.back()) loses = true;
    }
    require(j.losses.empty() == !loses, "a loss of what is in place");
    require(j.refused() == (faulty || loses), "the refusal");
    require(j.rewrittenDays == rewritten, "the days rewritten");
    return 0;
}
