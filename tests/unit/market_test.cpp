/*
 * Checks how a security code becomes the path of its statistics file. The resolveMarket tests feed
 * tables of codes through expectResolutions, and the MarketTag test pins the text and folder of
 * each market. The StatPath tests set a run directory with initRunDirectory and then ask statPath
 * for paths built on it; that directory is shared state, so it has to be set before a path is
 * asked for. The directoryOf tests check where an executable's path is cut, under double-byte and
 * single-byte code pages.
 */
#include "daystat/market.h"
#include "daystat/run_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using data::MarketTag;
using data::resolveMarket;

// The lead bytes of code page 936, the host's.
bool isLeadByte936(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// One row of a table. The fileCode is compared only when a market is expected, so refused rows
// leave it empty.
struct Resolution {
    std::string code;
    std::optional<MarketTag> market;  // nothing: the code is refused
    std::string fileCode;
};

// Runs each row through resolveMarket with the same isIndex, since one code can resolve
// differently as an instrument and as an index.
void expectResolutions(bool isIndex, const std::vector<Resolution>& cases) {
    for (const Resolution& c : cases) {
        SCOPED_TRACE("\"" + c.code + "\"" + (isIndex ? " as an index" : ""));
        const auto got = resolveMarket(c.code, isIndex);
        // Ends the function at the first mismatch, so the rows after it go unchecked. It also
        // guarantees that *c.market holds a value once got does.
        ASSERT_EQ(got.has_value(), c.market.has_value());
        if (!got) continue;
        EXPECT_EQ(got->market, *c.market);
        EXPECT_EQ(got->fileCode, c.fileCode);
    }
}

// The beginning decides, not the length: "60", "30" and "99" need both characters, while "0" is
// enough by itself. So "60" resolves, but "6" and "61" are refused.
TEST(ResolveMarket, Instruments) {
    expectResolutions(false, {
        {"600000", MarketTag::SH, "600000"}, {"601988", MarketTag::SH, "601988"}, {"60", MarketTag::SH, "60"},
        {"600000 ", MarketTag::SH, "600000 "},  // not trimmed
        {"000001", MarketTag::SZ, "000001"}, {"0", MarketTag::SZ, "0"}, {"0399", MarketTag::SZ, "0399"},
        {"300001", MarketTag::SZ, "300001"}, {"30", MarketTag::SZ, "30"},
        {"990001", MarketTag::BDollar, "990001"}, {"99", MarketTag::BDollar, "99"},
        {"399001", std::nullopt, ""},  // the component index is an index only
        {"399006", std::nullopt, ""}, {"399", std::nullopt, ""}, {"39", std::nullopt, ""},
        {"6", std::nullopt, ""}, {"3", std::nullopt, ""}, {"9", std::nullopt, ""}, {"900001", std::nullopt, ""},
        {"200001", std::nullopt, ""}, {"1A0001", std::nullopt, ""}, {"", std::nullopt, ""},
        {" 600000", std::nullopt, ""}, {"61", std::nullopt, ""},
    });
}

// Only a leading 9 leaves the rest of the code free. The other indices must match whole, so
// "399001" resolves while "399006" and "000001 " do not. "1A0001" is the one row whose file code
// differs from the code given.
TEST(ResolveMarket, Indices) {
    expectResolutions(true, {
        {"000001", MarketTag::SH, "000001"}, {"1A0001", MarketTag::SH, "000001"},  // one file for both
        {"9", MarketTag::BDollar, "9"}, {"99", MarketTag::BDollar, "99"}, {"999999", MarketTag::BDollar, "999999"},
        {"900001", MarketTag::BDollar, "900001"}, {"399001", MarketTag::SZ, "399001"},
        {"1a0001", std::nullopt, ""}, {"399006", std::nullopt, ""}, {"399", std::nullopt, ""},
        {"000002", std::nullopt, ""}, {"0", std::nullopt, ""}, {"00000", std::nullopt, ""},
        {"0000010", std::nullopt, ""}, {"000001 ", std::nullopt, ""}, {" 000001", std::nullopt, ""},
        {"600000", std::nullopt, ""}, {"300001", std::nullopt, ""}, {"", std::nullopt, ""},
    });
}

// A code goes into the file's path unchanged; one that could name anything but
// a plain file in the market's directory is refused.
TEST(ResolveMarket, CodesThatCouldLeaveTheStatisticsDirectoryAreRefused) {
    // The NUL needs the count constructor: the literal "\0" would convert to an empty string and
    // test no byte.
    const std::string bad[] = {"\\", "/", ":", "*", "?", "\"", "<", ">", "|", "\x01", "\x1F", "\t", "\n", "\x7F",
                               std::string(1, '\0')};
    for (const std::string& b : bad) {
        // Puts the byte in the middle, at the end and straight after the prefix, so that a check
        // of one position only would fail.
        for (const std::string& code : {"60" + b + "0", "600000" + b, "0" + b, "30" + b + "1", "99" + b})
            EXPECT_FALSE(resolveMarket(code, false)) << "byte " << int(static_cast<unsigned char>(b[0]));
        // Index codes are tried after a 9 alone, the one index prefix that accepts other
        // characters behind it.
        for (const std::string& code : {"9" + b, "999999" + b + "x"})
            EXPECT_FALSE(resolveMarket(code, true)) << "byte " << int(static_cast<unsigned char>(b[0]));
    }
    // Whole paths, with the dots next to a separator. Dots alone are no ground for refusal, as
    // "60.." in the next test shows.
    for (const std::string code : {"60\\..\\..\\x", "60/../../x", "60\\..\\..\\..\\windows\\win", "0:\\x",
                                   "99\\..\\x", "60..\\x"})
        EXPECT_FALSE(resolveMarket(code, false)) << code;
    EXPECT_FALSE(resolveMarket("9\\..\\..\\sh\\DAYSTAT\\600000", true));
}

// Keeps the refusal from growing too wide: dots, spaces, punctuation and bytes of 0x80 and above
// still pass into the file code unchanged.
TEST(ResolveMarket, OtherBytesResolveAsBefore) {
    expectResolutions(false, {
        {"60..", MarketTag::SH, "60.."}, {"60 x", MarketTag::SH, "60 x"},
        {"60\xB0\xA1", MarketTag::SH, "60\xB0\xA1"}, {"0$#%", MarketTag::SZ, "0$#%"},
        {"99'~", MarketTag::BDollar, "99'~"},
    });
    expectResolutions(true, {{"9.x", MarketTag::BDollar, "9.x"}});
}

// Comparing the tag as well shows that marketOf returned the entry asked for, not a neighbour's.
TEST(MarketTag, TextsAndFolders) {
    const struct {
        MarketTag tag;
        const char *text, *folder;
    } cases[] = {{MarketTag::SH, "SH", "sh"}, {MarketTag::SZ, "SZ", "sz"}, {MarketTag::BDollar, "B$", "B$"}};
    for (const auto& c : cases) {
        EXPECT_EQ(data::marketOf(c.tag).tag, c.tag);
        EXPECT_STREQ(data::marketOf(c.tag).text, c.text);
        EXPECT_STREQ(data::marketOf(c.tag).folder, c.folder);
    }
}

// Turns a missing path into "(none)", which equals no expected path, so the comparison fails with
// a readable message instead of reading an empty optional.
std::string pathOf(MarketTag tag, const char* code) {
    const auto path = data::statPath(tag, code);
    return path ? std::string(path->view()) : "(none)";
}

// A bare "host.exe" gives a run directory that is empty yet present, so a path is still made,
// beginning with "\data".
TEST(StatPath, JoinsRunDirectoryMarketDirectoryCodeAndExtension) {
    const struct {
        const char* executable;
        const char* runDirectory;
    } hosts[] = {{"C:\\host\\bin\\host.exe", "C:\\host\\bin"}, {"C:\\host.exe", "C:"}, {"host.exe", ""}};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.executable);
        // Each round replaces the run directory set by the round before.
        data::initRunDirectory(host.executable);
        const std::string root = host.runDirectory;
        EXPECT_EQ(data::runDirectory(), root);
        EXPECT_EQ(pathOf(MarketTag::SH, "600000"), root + "\\data\\sh\\DAYSTAT\\600000.DAT");
        EXPECT_EQ(pathOf(MarketTag::SZ, "000001"), root + "\\data\\sz\\DAYSTAT\\000001.DAT");
        EXPECT_EQ(pathOf(MarketTag::BDollar, "990001"), root + "\\data\\B$\\DAYSTAT\\990001.DAT");
        EXPECT_EQ(pathOf(MarketTag::SH, "aB c"), root + "\\data\\sh\\DAYSTAT\\aB c.DAT");
    }
}

// An executable whose path could not be had leaves no run directory: no path
// is made, so nothing under the root of the drive is ever read.
TEST(StatPath, NoneWithoutARunDirectory) {
    data::initRunDirectory(std::nullopt);
    EXPECT_FALSE(data::runDirectory().has_value());
    EXPECT_FALSE(data::statPath(MarketTag::SH, "600000").has_value());
    // Shows that a run directory can be set again after none was had, and leaves one in place for
    // whatever runs next.
    data::initRunDirectory("C:\\host\\host.exe");
    EXPECT_EQ(data::runDirectory(), "C:\\host");
}

// In "C:\dir\x81\x5Cx.exe" the 0x5C is the second half of a character, so the cut moves back to
// the backslash after "C:".
TEST(DirectoryOf, CutsAtTheLastBackslashThatIsACharacter) {
    const struct {
        std::string path, directory;
    } cases[] = {
        {"C:\\a\\b\\x.exe", "C:\\a\\b"},
        {"C:\\x.exe", "C:"},  // the root of a drive
        {"x.exe", ""},
        {"", ""},
        {"\\x.exe", ""},
        {"C:\\a\\b\\", "C:\\a\\b"},
        {"\\\\server\\share\\x.exe", "\\\\server\\share"},
        // A double-byte character whose second byte is 0x5C.
        {"C:\\dir\x81\x5C\\x.exe", "C:\\dir\x81\x5C"},
        {"C:\\dir\x81\x5Cx.exe", "C:"},
        {"C:\\a\x81\\", "C:"},
        {"C:\\\xB1\xED\\\xD6\xD0\\host.exe", "C:\\\xB1\xED\\\xD6\xD0"},
        {"C:\\a\\\x81", "C:\\a"},  // a lead byte at the end
    };
    // The lead-byte test is passed in, so the results do not depend on the code page of the
    // machine running them.
    for (const auto& c : cases) EXPECT_EQ(data::directoryOf(c.path, isLeadByte936), c.directory) << c.path;
}

// In a single-byte code page every byte is a character of its own: a folder
// name ending in a letter of 0x80 or above keeps its backslash.
TEST(DirectoryOf, InASingleByteCodePageEveryByteIsACharacter) {
    // With isLeadByte936 the first two rows would be cut at "C:", because 0xE9 and 0xE0 would take
    // the following backslash as their second byte.
    auto none = [](unsigned char) { return false; };
    const struct {
        std::string path, directory;
    } cases[] = {
        {"C:\\Caf\xE9\\host.exe", "C:\\Caf\xE9"},
        {"C:\\\xC1\xE8\xF0\xE6\xE0\\host.exe", "C:\\\xC1\xE8\xF0\xE6\xE0"},
        {"C:\\a\x80\\host.exe", "C:\\a\x80"},
        {"C:\\dir\x81\x5C\\x.exe", "C:\\dir\x81\x5C"},
    };
    for (const auto& c : cases) EXPECT_EQ(data::directoryOf(c.path, none), c.directory) << c.path;
}

}  // namespace
