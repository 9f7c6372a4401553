// The stand-in host's parts that need no Windows: bar files, the DLL check,
// the result table and the chart.
#include "bar_file.h"
#include "number_text.h"
#include "pe_check.h"
#include "result_table.h"
#include "svg_chart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace datahost;

BarFile bars(const std::string& text) {
    std::ofstream("bars.csv", std::ios::binary) << text;
    return readBarFile("bars.csv");
}

std::string barError(const std::string& text) {
    try {
        bars(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(BarFile, DatesAreMidnightAndWordsLandInTheirBytes) {
    const BarFile f = bars("word8,date,word7,word2,word6\n0x11223344,2024-01-02,2.25,-1,0x7FC00001\n0,1901-12-14,0,0,0\n");
    EXPECT_FALSE(f.timeInSeconds);
    EXPECT_EQ(f.words, (std::vector<int>{8, 7, 2, 6}));
    ASSERT_EQ(f.bars.size(), 2u);
    const hostkit::Bar& b = f.bars[0];
    EXPECT_EQ(b.time, 19724 * 86400);
    EXPECT_EQ(b.first, 0x40100000u);  // word7, bytes 24-27: the float FIRST scans
    EXPECT_EQ(b.last, 0x11223344u);   // word8, bytes 28-31
    EXPECT_EQ(b.words[0], 0xBF800000u);  // word2, bytes 4-7
    EXPECT_EQ(b.words[4], 0x7FC00001u);  // word6, bytes 20-23
    EXPECT_EQ(b.words[1], 0u);           // a word not named
    EXPECT_EQ(barWord(b, 1), static_cast<std::uint32_t>(19724 * 86400));
    EXPECT_EQ(barWord(b, 7), b.first);
    EXPECT_EQ(f.bars[1].time, -24855 * 86400);
}

TEST(BarFile, TimesAreTakenAsGiven) {
    const BarFile f = bars("time\n-1\n86399\n2147483647\n");
    EXPECT_TRUE(f.timeInSeconds);
    ASSERT_EQ(f.bars.size(), 3u);
    EXPECT_EQ(f.bars[0].time, -1);
    EXPECT_EQ(f.bars[2].time, 2147483647);
    // The plug-in's day: truncated toward zero, so -1 s is still 1970-01-01.
    EXPECT_EQ(barDate(f.bars[0]), "1970-01-01");
    EXPECT_EQ(barDate(f.bars[1]), "1970-01-01");
}

TEST(BarFile, ErrorsNameTheLineAndWhatWasExpected) {
    EXPECT_EQ(barError("word7\n1\n"),
              "bars.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"time\" (seconds since 1970-01-01)");
    EXPECT_EQ(barError("date,time\n"),
              "bars.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"time\" (seconds since 1970-01-01)");
    EXPECT_EQ(barError("date,word1\n"),
              "bars.csv:1: unknown column \"word1\" (the columns are date, time, word2, word3, word4, word5, word6, word7, word8)");
    EXPECT_EQ(barError("date,word7\n2024-01-02,1\n2024-01-03,abc\n"),
              "bars.csv:3: word7 must be a 32-bit float (such as 1.5, -2, 1e-7, nan, inf) or its bits as 0x and 1 to 8 hex "
              "digits, not \"abc\"");
    EXPECT_EQ(barError("date\n2038-01-20\n"),
              "bars.csv:2: date must be a day from 1901-12-14 to 2038-01-19 written YYYY-MM-DD, not \"2038-01-20\"");
    EXPECT_EQ(barError("time\n2147483648\n"),
              "bars.csv:2: time must be whole seconds since 1970-01-01, from -2147483648 to 2147483647, not \"2147483648\"");
    EXPECT_EQ(barError("time\n1.5\n"),
              "bars.csv:2: time must be whole seconds since 1970-01-01, from -2147483648 to 2147483647, not \"1.5\"");
}

// The headers of a PE file: MZ, the offset of "PE\0\0", machine, characteristics.
std::vector<std::uint8_t> peFile(std::uint16_t machine, std::uint16_t characteristics) {
    std::vector<std::uint8_t> b(0x100, 0);
    b[0] = 'M';
    b[1] = 'Z';
    b[0x3C] = 0x80;
    b[0x80] = 'P';
    b[0x81] = 'E';
    b[0x84] = static_cast<std::uint8_t>(machine);
    b[0x85] = static_cast<std::uint8_t>(machine >> 8);
    b[0x96] = static_cast<std::uint8_t>(characteristics);
    b[0x97] = static_cast<std::uint8_t>(characteristics >> 8);
    return b;
}

std::string peError(const std::vector<std::uint8_t>& bytes) {
    try {
        requireWin32Dll("x.dll", bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(PeCheck, TellsWhatTheFileIsInsteadOfA32BitDll) {
    EXPECT_EQ(peError(peFile(0x014C, 0x2102)), "no error");
    EXPECT_EQ(peError(peFile(0x8664, 0x2022)), "x.dll is a 64-bit x86-64 file; the host loads only 32-bit x86 DLLs");
    EXPECT_EQ(peError(peFile(0xAA64, 0x2022)), "x.dll is a 64-bit ARM64 file; the host loads only 32-bit x86 DLLs");
    EXPECT_EQ(peError(peFile(0x01C4, 0x2102)), "x.dll is built for machine type 0x01C4, not 32-bit x86");
    EXPECT_EQ(peError(peFile(0x014C, 0x0102)), "x.dll is a program, not a DLL");
    EXPECT_EQ(peError({'h', 'e', 'l', 'l', 'o'}), "x.dll is not a Windows DLL (no MZ header)");
    EXPECT_EQ(peError({}), "x.dll is not a Windows DLL (no MZ header)");
    auto noPe = peFile(0x014C, 0x2102);
    noPe[0x80] = 'X';
    EXPECT_EQ(peError(noPe), "x.dll is not a Windows DLL (no PE header)");
    auto farOffset = peFile(0x014C, 0x2102);
    farOffset[0x3C] = 0xF0;  // "PE" would lie past the end of the file
    EXPECT_EQ(peError(farOffset), "x.dll is not a Windows DLL (no PE header)");
    farOffset[0x3F] = 0xFF;
    EXPECT_EQ(peError(farOffset), "x.dll is not a Windows DLL (no PE header)");
}

TEST(ResultTable, AnUntouchedSlotIsNeverShownAsANumber) {
    const BarFile f = bars("date,word7\n2024-01-02,0\n2024-01-03,1.5\n2024-01-04,2\n2024-01-05,3\n");
    const std::vector<std::uint32_t> slots = {0x00000000u, hostkit::kUntouched, 0x40100000u, 0x7FC00000u};
    EXPECT_EQ(resultTable(f, slots),
              "bar  date        word7  result\n"
              "  1  2024-01-02  0      0\n"
              "  2  2024-01-03  1.5    -\n"
              "  3  2024-01-04  2      2.25\n"
              "  4  2024-01-05  3      nan\n");
    EXPECT_EQ(resultCsv(f, slots),
              "bar,date,word7,result\n"
              "1,2024-01-02,0,0\n"
              "2,2024-01-03,1.5,\n"
              "3,2024-01-04,2,2.25\n"
              "4,2024-01-05,3,nan\n");
    const BarFile timed = bars("time\n1704153600\n");
    EXPECT_EQ(resultCsv(timed, {0x3F800000u}), "bar,date,time,result\n1,2024-01-02,1704153600,1\n");
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SvgChart, BarsWithoutAValueAreGapsInTheLine) {
    std::vector<ChartPoint> points;
    const std::optional<double> values[] = {1.0, 2.0, std::nullopt, 3.0, 0.5, 0.25, std::nullopt, std::nullopt, 4.0};
    for (std::size_t i = 0; i < 9; ++i) points.push_back({"2024-01-0" + std::to_string(i + 1), values[i]});
    const std::string svg = svgChart("BIGORDER <600000> & more", points);
    EXPECT_EQ(count(svg, "<polyline"), 2u);  // runs 1-2 and 4-6; bar 9 stands alone
    EXPECT_EQ(count(svg, "<circle"), 6u);
    EXPECT_NE(svg.find("BIGORDER &lt;600000&gt; &amp; more"), std::string::npos);
    EXPECT_NE(svg.find(">2024-01-01<"), std::string::npos);
    EXPECT_NE(svg.find(">2024-01-09<"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);

    const std::string empty = svgChart("nothing", {{"2024-01-02", std::nullopt}});
    EXPECT_EQ(count(empty, "<polyline"), 0u);
    EXPECT_NE(empty.find("no values"), std::string::npos);
}

}  // namespace
