// What the plug-in makes of a call's inputs, by its own rules: where it looks
// for an instrument's statistics and which field the parameters pick. The
// stand-in host uses the plug-in's code for these through this file alone.
#pragma once

#include "daystat/market.h"
#include "indicators/refusal.h"

#include <cstdint>
#include <optional>
#include <string>

namespace toolcommon {

enum class Indicator { BigOrder, Order, First };

const char* indicatorName(Indicator which);
// The period type the indicator accepts: 8 (daily) or 2.
std::int32_t wantedPeriod(Indicator which);

// Where an instrument's statistics file lies below the data tree.
struct StatLocation {
    std::string market;     // "SH", "SZ" or "B$"
    std::string directory;  // "sh", "sz" or "B$", below data/
    std::string fileCode;
    std::string pluginPath;  // the full path the plug-in builds, when the run directory is set
    // "sh/DAYSTAT/600000.DAT"; toolsystem::kPathSeparator gives the system's own spelling.
    std::string relativePath(char separator = '/') const;
};

// The name of a code's file in a market's data::kStatFolder.
std::string statFileName(const std::string& fileCode);  // "600000.DAT"
// Whether the text can be a code: ASCII letters and digits, at least one.
bool isCodeText(const std::string& code);
// The code a name gives as a statistics file's, CODE.DAT in any ASCII case
// with a code of ASCII letters and digits; nothing for any other name.
std::optional<std::string> statFileCode(const std::string& name);

// Nothing when the code belongs to no market.
std::optional<StatLocation> locateStatFile(const std::string& code, bool index);

// How the plug-in reaches a file named CODE.DAT in the statistics folder of
// the folder directory below the data tree ("sh" in any case): by the code
// of its name, as a stock or as an index, and only there.
struct FileReach {
    enum Kind { Read, Misplaced, Misnamed, NoMarket } kind = NoMarket;
    bool index = false;  // Read: as an index
    std::string market;  // Read: "SH", "SZ" or "B$"
    // Why it is never read: "the code 600006 is read from sh/DAYSTAT/600006.DAT";
    // "SH600003.DAT names no code: the file of 600003 is sh/DAYSTAT/600003.DAT".
    std::string why;
};
FileReach reachOfFile(const std::string& code, const std::string& directory);
// The fix for a code looked up as the wrong kind, where other is where it
// lies as the other kind: " (the index 399001 is read from sz/DAYSTAT/399001.DAT: add --index)".
std::string otherKindHint(const std::string& code, bool index, const StatLocation& other);

// Sets the plug-in's run directory (data::runDirectory) once from the
// program's own path, before any lookup, and returns it: the directory below
// which the plug-in looks for data.
std::string setRunDirectory(const std::string& executablePath);

// Why the plug-in refuses the record, by its own code run in this process on
// the record that a call through the DLL refused (a refusal writes nothing);
// Refusal::None where it is not refused.
data::Refusal refusalOf(Indicator which, const void* record);

// A call parameter as the indicators read it: truncated toward zero, 0 when
// not supplied, INT32_MIN for NaN, infinities and values out of range.
std::int32_t parameterValue(const std::optional<std::uint32_t>& bits);

// The field BIGORDER or ORDER reads with these parameters, by name; nothing
// when they pick none.
std::optional<std::string> pickedField(Indicator which, const std::optional<std::uint32_t>& param1,
                                       const std::optional<std::uint32_t>& param2);

}  // namespace toolcommon
