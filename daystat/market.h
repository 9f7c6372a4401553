#pragma once

#include <optional>
#include <string>

namespace data {

// The market an instrument's statistics are filed under: "SH", "SZ" or "B$".
enum class MarketTag { SH, SZ, BDollar };

struct ResolvedInstrument {
    MarketTag market;
    std::string fileCode;
};

// Market and file code of an instrument, or nothing when the code belongs to no
// market. Codes that could name anything but a plain file in the market's
// statistics directory are refused.
std::optional<ResolvedInstrument> resolveMarket(const std::string& code, bool isIndex);

const char* marketTagText(MarketTag tag);

// runDirectory + the market's statistics directory + file code + ".DAT".
std::string statPath(MarketTag tag, const std::string& fileCode);

}  // namespace data
