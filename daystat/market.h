#pragma once

#include "platform/text.h"

#include <optional>
#include <string_view>

namespace data {

// The market an instrument's statistics are filed under: "SH", "SZ" or "B$".
enum class MarketTag { SH, SZ, BDollar };

struct ResolvedInstrument {
    MarketTag market;
    std::string_view fileCode;  // the code itself, or a constant
};

// Market and file code of an instrument, or nothing when the code belongs to no
// market. Codes that could name anything but a plain file in the market's
// statistics directory are refused.
std::optional<ResolvedInstrument> resolveMarket(std::string_view code, bool isIndex);

const char* marketTagText(MarketTag tag);

// runDirectory + the market's statistics directory + file code + ".DAT";
// nothing when the run directory is unknown or memory runs out.
std::optional<platform::Text> statPath(MarketTag tag, std::string_view fileCode);

}  // namespace data
