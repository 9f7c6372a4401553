#include "daystat/market.h"

#include "daystat/run_directory.h"

namespace data {

namespace {

bool startsWith(const std::string& code, const char* prefix) {
    return code.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A code is joined into a path unchanged, so one that holds a separator, a drive
// colon, a control byte or a character no file name may hold could open
// something other than the instrument's own file.
bool isPlainFileName(const std::string& code) {
    for (unsigned char c : code) {
        if (c < 0x20) return false;
        switch (c) {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
                return false;
            default:
                break;
        }
    }
    return true;
}

std::optional<ResolvedInstrument> resolveIndex(const std::string& code) {
    if (code == "000001") return ResolvedInstrument{MarketTag::SH, code};
    if (code == "1A0001") return ResolvedInstrument{MarketTag::SH, "000001"};
    if (startsWith(code, "9")) return ResolvedInstrument{MarketTag::BDollar, code};
    if (code == "399001") return ResolvedInstrument{MarketTag::SZ, code};
    return std::nullopt;
}

std::optional<ResolvedInstrument> resolveNonIndex(const std::string& code) {
    if (startsWith(code, "99")) return ResolvedInstrument{MarketTag::BDollar, code};
    if (startsWith(code, "60")) return ResolvedInstrument{MarketTag::SH, code};
    // "399001" is the Shenzhen component index: as an index it resolves to SZ,
    // without the index flag it is refused like every other "399" code.
    if (startsWith(code, "399")) return std::nullopt;
    if (startsWith(code, "0")) return ResolvedInstrument{MarketTag::SZ, code};
    if (startsWith(code, "30")) return ResolvedInstrument{MarketTag::SZ, code};
    return std::nullopt;
}

}  // namespace

std::optional<ResolvedInstrument> resolveMarket(const std::string& code, bool isIndex) {
    if (!isPlainFileName(code)) return std::nullopt;
    return isIndex ? resolveIndex(code) : resolveNonIndex(code);
}

const char* marketTagText(MarketTag tag) {
    switch (tag) {
        case MarketTag::SH: return "SH";
        case MarketTag::SZ: return "SZ";
        case MarketTag::BDollar: return "B$";
    }
    return "";
}

std::string statPath(MarketTag tag, const std::string& fileCode) {
    const char* dir = "\\data\\sh\\DAYSTAT\\";
    if (tag == MarketTag::SZ) dir = "\\data\\sz\\DAYSTAT\\";
    if (tag == MarketTag::BDollar) dir = "\\data\\B$\\DAYSTAT\\";
    return runDirectory() + dir + fileCode + ".DAT";
}

}  // namespace data
