// Market resolution and path building on arbitrary codes: the outcome follows
// the resolution tables, and a resolved path never leaves its market's
// statistics directory. Input: one flag byte (bit 0: index), then the code,
// cut at its first NUL as the host's text would be.
#include "daystat/market.h"
#include "daystat/run_directory.h"
#include "fuzz/fuzz_require.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using fuzzing::require;

// The run directory holds a double-byte character whose second byte is a
// backslash, as a Chinese folder name may.
const char kRunDirectory[] = "C:\\\xB9\x5C\\host";

struct Literal {
    data::MarketTag tag;
    std::string fileCode;
};

// First k bytes equal x; a shorter code never passes.
bool first(const std::string& code, const std::string& x) { return code.size() >= x.size() && code.compare(0, x.size(), x) == 0; }

// The resolution tables row by row; a non-index "399001" is refused.
std::optional<Literal> literalResolve(const std::string& code, bool isIndex) {
    if (isIndex) {
        if (code == "000001") return Literal{data::MarketTag::SH, code};
        if (code == "1A0001") return Literal{data::MarketTag::SH, "000001"};
        if (first(code, "9")) return Literal{data::MarketTag::BDollar, code};
        if (code == "399001") return Literal{data::MarketTag::SZ, code};
        return std::nullopt;
    }
    if (first(code, "99")) return Literal{data::MarketTag::BDollar, code};
    if (first(code, "60")) return Literal{data::MarketTag::SH, code};
    if (first(code, "399")) return std::nullopt;
    if (first(code, "0")) return Literal{data::MarketTag::SZ, code};
    if (first(code, "30")) return Literal{data::MarketTag::SZ, code};
    return std::nullopt;
}

const char* directoryOf(data::MarketTag tag) {
    switch (tag) {
        case data::MarketTag::SH: return "\\data\\sh\\DAYSTAT\\";
        case data::MarketTag::SZ: return "\\data\\sz\\DAYSTAT\\";
        case data::MarketTag::BDollar: return "\\data\\B$\\DAYSTAT\\";
    }
    return "";
}

// What a file name inside one directory may hold on Windows: no separator, no
// drive or stream colon, no wildcard, quote, redirection or control byte, and
// not a name of a directory itself.
bool isSingleFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const bool ready = (data::initRunDirectory(std::string(kRunDirectory) + "\\host.exe"), true);
    (void)ready;
    require(data::runDirectory() == kRunDirectory, "run directory");

    const bool isIndex = (data[0] & 1) != 0;
    std::string code;
    for (std::size_t i = 1; i < size && data[i] != 0; ++i) code.push_back(static_cast<char>(data[i]));

    const auto got = data::resolveMarket(code, isIndex);
    const auto want = literalResolve(code, isIndex);
    if (!want) {
        require(!got, "resolved a code that no row maps");
        return 0;
    }
    if (!got) {
        // Refused beyond the tables only because the code is no plain file name.
        require(!isSingleFileName(want->fileCode + ".DAT"), "refused a plain code that a row maps");
        return 0;
    }
    require(got->market == want->tag && got->fileCode == want->fileCode, "wrong market or file code");

    const auto made = data::statPath(got->market, got->fileCode);
    require(made.has_value(), "no path");
    const std::string path(made->view());
    const std::string directory = std::string(kRunDirectory) + directoryOf(got->market);
    require(path.compare(0, directory.size(), directory) == 0, "path outside the run directory's market folder");
    const std::string name = path.substr(directory.size());
    require(name == std::string(got->fileCode) + ".DAT", "file name is not code + .DAT");
    require(isSingleFileName(name), "file name is not a single component");
    // Cut the way Windows cuts a code-page-936 path: the file lies in the directory itself.
    require(std::string(data::directoryOf(path, data::platform::isLeadByte)) + "\\" == directory,
            "file does not lie in the statistics directory");
    return 0;
}
