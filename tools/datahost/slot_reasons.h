// Why each result slot of a BIGORDER or ORDER call is what it is, told from
// the reasons of the walk's reference form (walkBarsRef). The plug-in says
// nothing of this; the stand-in host tells it in a line a kind, and checks
// the DLL's slots against it.
#pragma once

#include "indicators/walk_bars_ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace toolcommon {
struct StatFindings;
}

namespace datahost {

// What the call was, for the words of the notes.
struct WalkCall {
    const std::vector<std::uint8_t>* file = nullptr;
    const toolcommon::StatFindings* findings = nullptr;   // of file, worked out once for all its notes
    const std::vector<std::int32_t>* barTimes = nullptr;
    const std::vector<std::uint32_t>* slots = nullptr;  // as the call left them
    bool fieldPicked = true;                            // else paired bars get no value
};

// A line a kind of slot that is not simply its record's value:
// "bar 10 (2024-01-15): left as the host passed it: past the file's last record, of 2024-01-12".
// Of the bars shown alone where shown is not empty (shown[i] for bar i).
std::vector<std::string> walkNotes(const WalkCall& call, const std::vector<data::WalkReason>& reasons,
                                   const std::vector<bool>& shown = {});
// Bars whose slots differ from what the rules give: one line naming the
// first of them, or nothing.
std::optional<std::string> walkMismatch(const WalkCall& call, const std::vector<data::WalkReason>& reasons);
// The reason of one slot alone, for the screen's reason column; empty for a plain value.
std::string slotReasonText(const WalkCall& call, const std::vector<data::WalkReason>& reasons, std::size_t bar);

// FIRST's slots: every one but the last left alone, the last the word7 of the
// first bar above 1e-7, or left alone when there is none.
// Of the bars shown alone, as walkNotes tells them.
std::vector<std::string> firstNotes(const std::vector<std::int32_t>& barTimes, const std::vector<std::uint32_t>& word7s,
                                    const std::vector<bool>& shown = {});

// The bars' numbers, as runs, with their dates: "bar 3 (2024-01-04)",
// "bars 4-5 (2024-01-05 to 2024-01-08) and 9 (2024-01-12)"; a long list ends
// "and N more". bars are 0-based and rising.
std::string barList(const std::vector<std::size_t>& bars, const std::vector<std::int32_t>& barTimes);

// A warning when the file's days repeat or fall, naming the first such
// record; nothing for a file whose days rise.
std::optional<std::string> fileDaysWarning(const toolcommon::StatFindings& file);

}  // namespace datahost
