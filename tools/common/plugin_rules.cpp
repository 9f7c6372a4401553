#include "tools/common/plugin_rules.h"

#include "daystat/run_directory.h"
#include "indicators/bigorder.h"
#include "indicators/first.h"
#include "host/float_conversion.h"
#include "indicators/order.h"
#include "tools/common/ascii_case.h"
#include "tools/common/messages.h"
#include "tools/common/stat_fields.h"
#include "tools/common/tool_files.h"

#include <algorithm>
#include <stdexcept>

namespace toolcommon {

const char* indicatorName(Indicator which) {
    return which == Indicator::BigOrder ? "BIGORDER" : which == Indicator::Order ? "ORDER" : "FIRST";
}

std::int32_t wantedPeriod(Indicator which) { return which == Indicator::First ? 2 : 8; }

std::string statFileName(const std::string& fileCode) { return fileCode + ".DAT"; }

bool isCodeText(const std::string& code) {
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

std::optional<std::string> statFileCode(const std::string& name) {
    // Five characters are the least: a code of one character and ".DAT".
    if (name.size() < 5 || !endsWithName(name, ".DAT")) return std::nullopt;
    // "600519 (1).DAT", a copy beside the file, names no code.
    std::string code = name.substr(0, name.size() - 4);
    if (!isCodeText(code)) return std::nullopt;
    return code;
}

std::string StatLocation::relativePath(char separator) const {
    return directory + separator + data::kStatFolder + separator + statFileName(fileCode);
}

std::optional<StatLocation> locateStatFile(const std::string& code, bool index) {
    const auto found = data::resolveMarket(code, index);
    if (!found) return std::nullopt;
    const data::Market& market = data::marketOf(found->market);
    // The full path only where the run directory is known (datahost sets it).
    const auto made = data::statPath(found->market, found->fileCode);
    return StatLocation{market.text, market.folder, std::string(found->fileCode),
                        made ? std::string(made->view()) : std::string()};
}

namespace {

// Why a file of the code is not read where it lies: where the code is read
// from, as a stock first, else as an index; empty for no market.
std::string readElsewhere(const std::string& code) {
    for (bool index : {false, true})
        if (const auto at = locateStatFile(code, index)) {
            const std::string path = at->relativePath(toolsystem::kPathSeparator);
            return index ? say("the code %1 is read from %2 as an index", code, path) : say("the code %1 is read from %2", code, path);
        }
    return std::string();
}

}  // namespace

FileReach reachOfFile(const std::string& code, const std::string& directory) {
    FileReach r;
    for (bool index : {false, true}) {
        const auto at = locateStatFile(code, index);
        if (at && sameName(at->directory, directory) && at->fileCode == code) {
            r.kind = FileReach::Read;
            r.index = index;
            r.market = at->market;
            return r;
        }
    }
    if (std::string why = readElsewhere(code); !why.empty()) {
        r.kind = FileReach::Misplaced;
        r.why = std::move(why);
        return r;
    }
    // A market's letters before the code, as some programs name their files.
    for (const data::Market& m : data::kMarkets) {
        const std::string prefix = m.text;
        if (code.size() <= prefix.size() || !sameName(code.substr(0, prefix.size()), prefix)) continue;
        const std::string bare = code.substr(prefix.size());
        for (bool index : {false, true})
            if (const auto at = locateStatFile(bare, index)) {
                r.kind = FileReach::Misnamed;
                const std::string path = at->relativePath(toolsystem::kPathSeparator);
                r.why = index ? say("%1 names no code: the file of the index %2 is %3", statFileName(code), bare, path)
                              : say("%1 names no code: the file of %2 is %3", statFileName(code), bare, path);
                return r;
            }
    }
    r.why = say("the code %1 belongs to no market", code);
    return r;
}

std::string otherKindHint(const std::string& code, bool index, const StatLocation& other) {
    const std::string path = other.relativePath(toolsystem::kPathSeparator);
    return index ? say(" (the stock %1 is read from %2: leave out --index)", code, path)
                 : say(" (the index %1 is read from %2: add --index)", code, path);
}

std::string setRunDirectory(const std::string& executablePath) {
    if (!data::initRunDirectory(std::string_view(executablePath))) throw std::runtime_error(say("out of memory"));
    const auto dir = data::runDirectory();
    return dir ? std::string(*dir) : std::string();
}

data::Refusal refusalOf(Indicator which, const void* record) {
    // The indicator's own result is dropped; only the reason it reports through this reference
    // counts, and None stands if it sets nothing.
    data::Refusal why = data::Refusal::None;
    if (which == Indicator::BigOrder)
        data::BIGORDER(record, why);
    else if (which == Indicator::Order)
        data::ORDER(record, why);
    else
        data::FIRST(record, why);
    return why;
}

std::int32_t parameterValue(const std::optional<std::uint32_t>& bits) {
    return bits ? data::truncateToInt32(data::Float32{*bits}) : 0;
}

std::optional<std::string> pickedField(Indicator which, const std::optional<std::uint32_t>& param1,
                                       const std::optional<std::uint32_t>& param2) {
    // param2 matters for BigOrder alone, and First picks no field whatever the parameters are.
    const auto field = which == Indicator::BigOrder ? data::bigOrderField(parameterValue(param1), parameterValue(param2))
                       : which == Indicator::Order  ? data::orderField(parameterValue(param1))
                                                    : std::nullopt;
    if (!field) return std::nullopt;
    return std::string(toolcommon::fieldName(*field));
}

}  // namespace toolcommon
