/*
 * Merges an instrument's new records into the bytes of its statistics file and judges what the
 * result would cost. mergeUpdate first brings the old records into rising day order, then walks
 * them and the new ones side by side, building the whole new file in memory. judgeUpdate takes
 * those merged bytes with the same old file and update, so it has to be called after the merge.
 * Neither writes to the disk.
 */
#include "tools/statfile/update_merge.h"

#include "daystat/day_stat_file.h"
#include "tools/common/messages.h"
#include "tools/common/stat_check.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace statfile {

namespace {

constexpr std::size_t kRecord = data::kStatRecordSize, kHeader = data::kStatHeaderSize;
constexpr std::size_t kUnreadOffset = 20;

using Record = std::array<std::uint8_t, 28>;

// The file's records as the merge takes them: by rising day, one a day (the
// last of a repeated day), each whole, a cut one's missing bytes 0.
std::vector<data::ByteSpan> recordsInPlace(const std::vector<std::uint8_t>& file, const toolcommon::StatFindings& f) {
    const data::ByteSpan span = data::spanOf(file);
    std::vector<data::ByteSpan> records(f.recordCount);
    for (std::uint64_t n = 0; n < f.recordCount; ++n) records[n] = data::recordBytes(span, n);
    if (f.disorder.empty()) return records;
    const auto dayOf = [](const data::ByteSpan& r) { return data::readField(r, data::field::day); };
    // The sort must be stable: records of one day keep their file order, so the last of them wins
    // below. Days 5, 7, 5 become 5, 5, 7, and the second 5 replaces the first.
    std::stable_sort(records.begin(), records.end(), [&](const data::ByteSpan& a, const data::ByteSpan& b) { return dayOf(a) < dayOf(b); });
    std::vector<data::ByteSpan> days;
    for (const data::ByteSpan& r : records) {
        if (!days.empty() && dayOf(days.back()) == dayOf(r))
            days.back() = r;
        else
            days.push_back(r);
    }
    return days;
}

Record whole(const data::ByteSpan& r) {
    Record out{};
    std::memcpy(out.data(), r.data, r.size);
    return out;
}

}  // namespace

MergedFile mergeUpdate(const std::optional<std::vector<std::uint8_t>>& old, const InstrumentUpdate& update) {
    MergedFile m;
    const std::vector<SourceRecord>& fresh = update.records;
    // These spans point into old, which has to stay unchanged until the loop below is done.
    std::vector<data::ByteSpan> held;
    if (old) held = recordsInPlace(*old, toolcommon::checkStatFile(data::spanOf(*old)));
    m.bytes.reserve(kHeader + kRecord * (held.size() + fresh.size()));
    if (old && old->size() >= kHeader)
        m.bytes.assign(old->begin(), old->begin() + kHeader);
    else if (update.header)
        m.bytes.assign(update.header->begin(), update.header->end());
    else
        m.bytes.assign(kHeader, 0);

    const auto put = [&](const Record& r) { m.bytes.insert(m.bytes.end(), r.begin(), r.end()); };
    std::size_t i = 0, k = 0;
    // Looks only at the front of each list, so the update's records must come by rising day, one a
    // day. With 3, 5 held and 5, 6 fresh, 3 is copied, 5 comes from the update and 6 is added.
    while (i < held.size() || k < fresh.size()) {
        const std::int32_t heldDay = i < held.size() ? data::readField(held[i], data::field::day) : 0;
        if (k == fresh.size() || (i < held.size() && heldDay < fresh[k].day)) {
            put(whole(held[i++]));
            continue;
        }
        Record r = fresh[k].bytes;
        if (i < held.size() && heldDay == fresh[k].day) {
            const Record before = whole(held[i++]);
            // Done before the comparison, so that unread bytes the source did not give never make
            // a day count as rewritten.
            if (!fresh[k].unreadGiven) std::copy(before.begin() + kUnreadOffset, before.end(), r.begin() + kUnreadOffset);
            if (r != before) ++m.rewritten;
        } else {
            ++m.added;
        }
        put(r);
        ++k;
    }
    // Compares all the bytes, since the counts are not enough: sorting days or filling up a cut
    // record changes the file with added and rewritten both 0.
    m.unchanged = old && *old == m.bytes;
    return m;
}

InstallJudgement judgeUpdate(const std::vector<std::uint8_t>& merged, const std::optional<std::vector<std::uint8_t>>& old,
                             const InstrumentUpdate& update) {
    InstallJudgement j = judgeInstall(merged, old);
    if (old) {
        // A file in place too short to use takes the update as a new file would.
        toolcommon::StatFindings o = toolcommon::checkStatFile(data::spanOf(*old));
        o.tooShort = false;
        for (const std::string& fault : faultsOf(o)) j.faults.push_back(toolcommon::say("the file in place has %1", fault));
    }
    j.faults.insert(j.faults.end(), update.faults.begin(), update.faults.end());
    return j;
}

}  // namespace statfile
