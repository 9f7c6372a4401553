// Why each result slot of a BIGORDER or ORDER call is what it is: the walk
// that pairs bars with records, rule by rule, telling for every bar which
// rule decided it. The plug-in says nothing of this; the stand-in host tells
// it in a line a kind, and checks the DLL's slots against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace statfile {
struct StatFindings;
}

namespace datahost {

struct SlotReason {
    enum Kind : std::uint8_t {
        Paired,              // a whole record of the bar's day
        PairedCutShort,      // a record of its day that the file cuts short
        PairedNoBytes,       // day 0 past the end of the data: no bytes at all
        ZeroOlder,           // older than the record under the cursor
        ZeroBarRepeated,     // the bar before had the same day and took its record
        LeftPastEnd,         // the cursor ran past the last record
        LeftSkippedToNewer,  // the skip stopped on a record newer than the bar
        LeftOutOfSteps,      // the skip ran out of steps where days repeat or fall
    };
    Kind kind;
    std::uint64_t record;  // the record paired, or the one under the cursor at the end
};

// One reason a bar, for the bars' times, in bar order.
std::vector<SlotReason> walkReasons(const std::vector<std::uint8_t>& file, const std::vector<std::int32_t>& barTimes);

// What the call was, for the words of the notes.
struct WalkCall {
    const std::vector<std::uint8_t>* file = nullptr;
    const statfile::StatFindings* findings = nullptr;   // of file, worked out once for all its notes
    const std::vector<std::int32_t>* barTimes = nullptr;
    const std::vector<std::uint32_t>* slots = nullptr;  // as the call left them
    bool fieldPicked = true;                            // else paired bars get no value
};

// A line a kind of slot that is not simply its record's value:
// "bar 10 (2024-01-15): left as the host passed it: past the file's last record, of 2024-01-12".
std::vector<std::string> walkNotes(const WalkCall& call, const std::vector<SlotReason>& reasons);
// Bars whose slots differ from what the rules give: one line naming the
// first of them, or nothing.
std::optional<std::string> walkMismatch(const WalkCall& call, const std::vector<SlotReason>& reasons);
// The reason of one slot alone, for the screen's reason column; empty for a plain value.
std::string slotReasonText(const WalkCall& call, const std::vector<SlotReason>& reasons, std::size_t bar);

// FIRST's slots: every one but the last left alone, the last the word7 of the
// first bar above 1e-7, or left alone when there is none.
std::vector<std::string> firstNotes(const std::vector<std::int32_t>& barTimes, const std::vector<std::uint32_t>& word7s);

// The bars' numbers, as runs, with their dates: "bar 3 (2024-01-04)",
// "bars 4-5 (2024-01-05 to 2024-01-08) and 9 (2024-01-12)"; a long list ends
// "and N more". bars are 0-based and rising.
std::string barList(const std::vector<std::size_t>& bars, const std::vector<std::int32_t>& barTimes);

// A warning when the file's days repeat or fall, naming the first such
// record; nothing for a file whose days rise.
std::optional<std::string> fileDaysWarning(const statfile::StatFindings& file);

}  // namespace datahost
