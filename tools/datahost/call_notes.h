// What the stand-in host tells about a call besides its results: why the
// plug-in refused it, which field the parameters pick, and what in the bars
// leaves the results empty. The plug-in reports nothing but -1, so the
// reasons are worked out here, in this one place, from the call's inputs.
#pragma once

#include "tools/common/plugin_rules.h"
#include "hostkit/record_builder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

// What lies where the plug-in looks for an instrument's statistics file.
struct StatFileState {
    enum Kind { NoMarket, Missing, NotAFile, TooShort, Usable } kind = Missing;
    std::string shown;  // the path as the user knows it; the code for NoMarket
    bool index = false;
    std::string hint;   // the likely fix, or empty
    std::vector<std::uint8_t> bytes;

    // "sh/DAYSTAT/600000.DAT: 230 bytes, 8 whole records", "... : not found", ...
    std::string description() const;
    // For NoMarket: "the code "399005" belongs to no market" and the hint.
    std::string noMarketText() const;
};

// The state of a file whose bytes were read (or not found, bytes nullopt).
StatFileState statFileState(const std::string& shown, std::optional<std::vector<std::uint8_t>> bytes);

// Why a call that returned -1 was refused, from the reason the plug-in's code
// gives, told with what datahost knows of the call: "BIGORDER needs period
// type 8, not 2". FIRST returns -1 for no bars without a refusal.
std::string refusalReason(data::Refusal why, toolcommon::Indicator which, std::int32_t period, const StatFileState* file);

// BIGORDER's and ORDER's field: "bigOrder12 / 1000", or, when the parameters
// pick none, what they are and what the call does then.
struct FieldPick {
    bool picked;
    std::string field;  // "bigOrder12 / 1000", when picked
    std::string note;   // why the group's middle field, or why none; may be empty
    // The field line: "bigOrder22 / 1000 (param2 9 is outside ...)" or "none: param1 3 picks ...".
    std::string text() const;
};
FieldPick fieldPick(toolcommon::Indicator which, const std::optional<std::uint32_t>& param1,
                    const std::optional<std::uint32_t>& param2);

// Bars that step back in time, and bars none of which has a record of its day.
std::vector<std::string> barWarnings(const std::vector<hostkit::Bar>& bars, const StatFileState* file);

// The file's own days as bars, each at its midnight, in the file's order.
// Days later than a bar time can hold (2038-01-19) are left out and counted.
std::vector<hostkit::Bar> barsFromRecords(const std::vector<std::uint8_t>& file, std::size_t* leftOut);
// A record's day as such a bar's time; nothing for a day a bar time cannot hold.
std::optional<std::int32_t> barTimeOfDay(std::int32_t day);
// The same bars' times written into host memory, 32 bytes a bar, the rest of
// each bar as it was; only counted where bars is null. The number of bars.
std::size_t writeBarTimes(const std::vector<std::uint8_t>& file, std::uint8_t* bars);

}  // namespace datahost
