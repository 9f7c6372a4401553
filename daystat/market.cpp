#include "daystat/market.h"

#include "daystat/run_directory.h"

namespace data {

namespace {

bool startsWith(std::string_view code, std::string_view prefix) {
    return code.size() >= prefix.size() && std::string_view(code.data(), prefix.size()) == prefix;
}

// A code is joined into a path unchanged, so one that holds a separator, a drive
// colon, a control byte (DEL included) or a character no file name may hold
// could open something other than the instrument's own file.
bool isPlainFileName(std::string_view code) {
    for (unsigned char c : code) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
                return false;
            default:
                break;
        }
    }
    return true;
}

std::optional<ResolvedInstrument> resolveIndex(std::string_view code) {
    if (code == "000001") return ResolvedInstrument{MarketTag::SH, code};
    if (code == "1A0001") return ResolvedInstrument{MarketTag::SH, std::string_view("000001")};
    if (startsWith(code, "9")) return ResolvedInstrument{MarketTag::BDollar, code};
    if (code == "399001") return ResolvedInstrument{MarketTag::SZ, code};
    return std::nullopt;
}

std::optional<ResolvedInstrument> resolveNonIndex(std::string_view code) {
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

std::optional<ResolvedInstrument> resolveMarket(std::string_view code, bool isIndex) {
    if (!isPlainFileName(code)) return std::nullopt;
    return isIndex ? resolveIndex(code) : resolveNonIndex(code);
}

std::optional<platform::Text> statPath(MarketTag tag, std::string_view fileCode) {
    const auto run = runDirectory();
    if (!run) return std::nullopt;
    return platform::Text::join({*run, "\\data\\", marketOf(tag).folder, "\\", kStatFolder, "\\", fileCode, ".DAT"});
}

}  // namespace data
