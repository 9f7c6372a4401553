#pragma once

#include "platform/text.h"

#include <optional>
#include <string_view>

namespace data {

// The market an instrument's statistics are filed under.
enum class MarketTag { SH, SZ, BDollar };

// Each market, in MarketTag order: its tag as the tools show it, and the
// folder below the run directory's data\ whose kStatFolder holds its files.
struct Market {
    MarketTag tag;
    const char* text;    // "SH", "SZ", "B$"
    const char* folder;  // "sh", "sz", "B$"
};
inline constexpr Market kMarkets[] = {
    {MarketTag::SH, "SH", "sh"},
    {MarketTag::SZ, "SZ", "sz"},
    {MarketTag::BDollar, "B$", "B$"},
};
inline constexpr const char* kStatFolder = "DAYSTAT";

constexpr const Market& marketOf(MarketTag tag) { return kMarkets[static_cast<int>(tag)]; }
static_assert(marketOf(MarketTag::SH).tag == MarketTag::SH && marketOf(MarketTag::SZ).tag == MarketTag::SZ &&
                  marketOf(MarketTag::BDollar).tag == MarketTag::BDollar,
              "kMarkets is in MarketTag order");

struct ResolvedInstrument {
    MarketTag market;
    std::string_view fileCode;  // the code itself, or a constant
};

// Market and file code of an instrument, or nothing when the code belongs to no
// market. Codes that could name anything but a plain file in the market's
// statistics directory are refused.
std::optional<ResolvedInstrument> resolveMarket(std::string_view code, bool isIndex);

// runDirectory + "\\data\\" + the market's folder + "\\DAYSTAT\\" + file code + ".DAT";
// nothing when the run directory is unknown or memory runs out.
std::optional<platform::Text> statPath(MarketTag tag, std::string_view fileCode);

}  // namespace data
