// The stand-in host's parts that need no Windows: bar files, the DLL check,
// the result table and the chart, the command line, the reasons of the
// slots and the checks of the texts handed to the DLL.
#include "tools/datahost/bar_file.h"
#include "tools/datahost/call_notes.h"
#include "tools/common/csv_table.h"
#include "tools/common/number_text.h"
#include "tools/common/stat_fields.h"
#include "tools/common/tool_main.h"
#include "tools/datahost/pe_check.h"
#include "tools/datahost/result_table.h"
#include "tools/datahost/screen.h"
#include "tools/datahost/screen_days.h"
#include "tools/datahost/screen_wire.h"
#include "tools/datahost/options.h"
#include "tools/datahost/shown_rows.h"
#include "tools/datahost/slot_reasons.h"
#include "tools/datahost/stat_chart.h"
#include "tools/datahost/svg_chart.h"
#include "tools/datahost/text_encoding.h"
#include "tools/common/stat_check.h"
#include "tests/support/walk.h"
#include "tests/support/error_text.h"
#include "tools/tests/in_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace datahost;
using toolcommon::Indicator;

// The stream is a temporary that is closed at the end of its statement, so the text is on disk
// before it is read back. Binary mode keeps each \n a single byte. Every call overwrites the same
// bars.csv in the working directory, and that name appears in the error texts expected below.
BarFile bars(const std::string& text) {
    std::ofstream("bars.csv", std::ios::binary) << text;
    return readBarFile("bars.csv");
}

std::string barError(const std::string& text) {
    return testsupport::errorText([&] { bars(text); });
}

TEST(BarFile, DatesAreMidnightAndWordsLandInTheirBytes) {
    // The columns stand out of order on purpose: values have to follow their names, not their
    // places. The second day, 1901-12-14, is day -24855, the earliest whose midnight still fits in
    // 32 signed bits.
    const BarFile f = bars("word8,date,word7,word2,word6\n0x11223344,2024-01-02,2.25,-1,0x7FC00001\n0,1901-12-14,0,0,0\n");
    EXPECT_FALSE(f.timeInSeconds);
    EXPECT_EQ(f.words, (std::vector<int>{8, 7, 2, 6}));
    ASSERT_EQ(f.bars.size(), 2u);
    const hostkit::Bar& b = f.bars[0];
    // Day 19724 times 86400 is 1704153600, midnight with no time zone applied.
    EXPECT_EQ(b.time, 19724 * 86400);
    EXPECT_EQ(b.first, 0x40100000u);  // word7, bytes 24-27: the float FIRST scans
    EXPECT_EQ(b.last, 0x11223344u);   // word8, bytes 28-31
    // words holds words 2 to 6, so word n sits at index n - 2. Word 1 is the time, while words 7
    // and 8 have members of their own. The value -1 is stored as the bits of a float.
    EXPECT_EQ(b.words[0], 0xBF800000u);  // word2, bytes 4-7
    // Hexadecimal input is stored as bits and not converted through a float, so this NaN keeps its
    // lowest bit.
    EXPECT_EQ(b.words[4], 0x7FC00001u);  // word6, bytes 20-23
    EXPECT_EQ(b.words[1], 0u);           // a word not named
    // barWord counts words from 1 and covers the time as well, here as the unsigned form of the
    // same 32 bits.
    EXPECT_EQ(barWord(b, 1), static_cast<std::uint32_t>(19724 * 86400));
    EXPECT_EQ(barWord(b, 7), b.first);
    EXPECT_EQ(f.bars[1].time, -24855 * 86400);
}

TEST(BarFile, OtherColumnsAreLeftOutOrTakenAsAWordByName) {
    std::ofstream("bars.csv", std::ios::binary) << "Open,date,close,word1,vol\n1,2024-01-02,9.5,3,7\n";
    const BarFile f = readBarFile("bars.csv", {{7, "close"}, {3, "vol"}});
    EXPECT_EQ(f.ignored, (std::vector<std::string>{"Open", "word1"}));
    EXPECT_EQ(f.words, (std::vector<int>{7, 3}));
    ASSERT_EQ(f.bars.size(), 1u);
    EXPECT_EQ(f.bars[0].first, hostkit::floatBits(9.5f));
    EXPECT_EQ(f.bars[0].words[1], hostkit::floatBits(7.0f));
    EXPECT_EQ(testsupport::errorText([] { readBarFile("bars.csv", {{7, "price"}}); }),
              "bars.csv:1: no column \"price\" for --word7 (the columns are Open, date, close, word1, vol)");
}

TEST(BarFile, TimesAreTakenAsGiven) {
    // The values sit at the edges: one second before 1970, the last second of 1970-01-01 and the
    // largest signed 32-bit number.
    const BarFile f = bars("time\n-1\n86399\n2147483647\n");
    EXPECT_TRUE(f.timeInSeconds);
    ASSERT_EQ(f.bars.size(), 3u);
    EXPECT_EQ(f.bars[0].time, -1);
    EXPECT_EQ(f.bars[2].time, 2147483647);
    // The plug-in's day: truncated toward zero, so -1 s is still 1970-01-01.
    EXPECT_EQ(barDate(f.bars[0]), "1970-01-01");
    // 86399 / 86400 is 0, so this is still the first day; together with the bar at -1 s, day 0
    // takes in times on both sides of zero.
    EXPECT_EQ(barDate(f.bars[1]), "1970-01-01");
}

TEST(BarFile, ErrorsNameTheLineAndWhatWasExpected) {
    EXPECT_EQ(barError("word7\n1\n"),
              "bars.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"time\" (seconds since 1970-01-01)");
    EXPECT_EQ(barError("date,time\n"),
              "bars.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"time\" (seconds since 1970-01-01)");
    EXPECT_EQ(barError("date,date\n"), "bars.csv:1: column \"date\" is named twice");
    EXPECT_EQ(barError("date,word7\n2024-01-02,1\n2024-01-03,abc\n"),
              "bars.csv:3: word7 must be a 32-bit float (such as 1.5, -2, 1e-7, nan, inf) or its bits as 0x and 1 to 8 hex "
              "digits, not \"abc\"");
    EXPECT_EQ(barError("date\n2038-01-20\n"),
              "bars.csv:2: date must be a day from 1901-12-14 to 2038-01-19 written as 2024-01-02, 2024/1/2 or 20240102, not \"2038-01-20\"");
    EXPECT_EQ(barError("time\n2147483648\n"),
              "bars.csv:2: time must be whole seconds since 1970-01-01, from -2147483648 to 2147483647, not \"2147483648\"");
    EXPECT_EQ(barError("time\n1.5\n"),
              "bars.csv:2: time must be whole seconds since 1970-01-01, from -2147483648 to 2147483647, not \"1.5\"");
}

// The headers of a PE file: MZ, the offset of "PE\0\0", machine, characteristics.
std::vector<std::uint8_t> peFile(std::uint16_t machine, std::uint16_t characteristics) {
    // Only the fields that the check needs are filled in, and the zeros of the vector serve for
    // the rest, among them the two zero bytes after "PE". The 256 bytes leave room for the headers
    // but hold no sections.
    std::vector<std::uint8_t> b(0x100, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The four bytes at 0x3C hold the offset of the PE signature, lowest byte first. The machine
    // type follows the signature at 0x80 + 4 and the characteristics stand at 0x80 + 22, which
    // gives the 0x84 and 0x96 used below.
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
    return testsupport::errorText([&] { requireWin32Dll("x.dll", bytes); });
}

TEST(PeCheck, TellsWhatTheFileIsInsteadOfA32BitDll) {
    // 0x014C is 32-bit x86. In 0x2102 the bit 0x2000 marks a DLL; the program further down has
    // 0x0102, which lacks just that bit.
    EXPECT_EQ(peError(peFile(0x014C, 0x2102)), "no error");
    EXPECT_EQ(peError(peFile(0x8664, 0x2022)), "x.dll is a 64-bit x86-64 file; the host loads only 32-bit x86 DLLs");
    EXPECT_EQ(peError(peFile(0xAA64, 0x2022)), "x.dll is a 64-bit ARM64 file; the host loads only 32-bit x86 DLLs");
    EXPECT_EQ(peError(peFile(0x01C4, 0x2102)), "x.dll is built for machine type 0x01C4, not 32-bit x86");
    EXPECT_EQ(peError(peFile(0x014C, 0x0102)), "x.dll is a program, not a DLL");
    // Five bytes end long before offset 0x3C, and the empty file in the next case has not even the
    // two for MZ. Both have to be turned away before anything further in is read.
    EXPECT_EQ(peError({'h', 'e', 'l', 'l', 'o'}), "x.dll is not a Windows DLL (no MZ header)");
    EXPECT_EQ(peError({}), "x.dll is not a Windows DLL (no MZ header)");
    auto noPe = peFile(0x014C, 0x2102);
    noPe[0x80] = 'X';
    EXPECT_EQ(peError(noPe), "x.dll is not a Windows DLL (no PE header)");
    auto farOffset = peFile(0x014C, 0x2102);
    // From 0xF0 only 16 of the 256 bytes remain, fewer than the 24 that the signature and the file
    // header take together.
    farOffset[0x3C] = 0xF0;  // "PE" would lie past the end of the file
    EXPECT_EQ(peError(farOffset), "x.dll is not a Windows DLL (no PE header)");
    // Sets the highest byte of the offset, which makes it 0xFF0000F0. Read as a signed number that
    // is negative, so a test that only asks whether it is less than the size would let it through.
    farOffset[0x3F] = 0xFF;
    EXPECT_EQ(peError(farOffset), "x.dll is not a Windows DLL (no PE header)");
}

TEST(ResultTable, AnUntouchedSlotIsNeverShownAsANumber) {
    const BarFile f = bars("date,word7\n2024-01-02,0\n2024-01-03,1.5\n2024-01-04,2\n2024-01-05,3\n");
    const std::vector<std::uint32_t> slots = {0x00000000u, hostkit::kUntouched, 0x40100000u, 0x7FC00000u};
    const std::vector<std::size_t> all = {0, 1, 2, 3};
    EXPECT_EQ(resultTable(f, slots, all),
              "bar  date        word7  result\n"
              "  1  2024-01-02  0      0\n"
              "  2  2024-01-03  1.5    -\n"
              "  3  2024-01-04  2      2.25\n"
              "  4  2024-01-05  3      nan\n");
    EXPECT_EQ(resultCsv(f, slots, all),
              "bar,date,word7,result\n"
              "1,2024-01-02,0,0\n"
              "2,2024-01-03,1.5,\n"
              "3,2024-01-04,2,2.25\n"
              "4,2024-01-05,3,nan\n");
    const BarFile timed = bars("time\n1704153600\n");
    EXPECT_EQ(resultCsv(timed, {0x3F800000u}, {0}), "bar,date,time,result\n1,2024-01-02,1704153600,1\n");
    // Rows shown alone keep their bars' numbers.
    EXPECT_EQ(resultCsv(f, slots, {1, 3}), "bar,date,word7,result\n2,2024-01-03,1.5,\n4,2024-01-05,3,nan\n");
}

// The rows of the days asked for, then the last N of them, in the output's order.
TEST(ShownRows, DaysThenTheLastOfThem) {
    const std::vector<std::int64_t> days = {10, 11, 13, 14, 12, 20};
    struct Case {
        RowPick pick;
        std::vector<std::size_t> rows;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4, 5}},
        {{std::nullopt, std::nullopt, 2}, {4, 5}},
        {{11, 13, std::nullopt}, {1, 2, 4}},  // a day out of order is taken where it stands
        {{12, std::nullopt, std::nullopt}, {2, 3, 4, 5}},
        {{std::nullopt, 11, std::nullopt}, {0, 1}},
        {{11, 14, 2}, {3, 4}},
        {{std::nullopt, std::nullopt, 99}, {0, 1, 2, 3, 4, 5}},
        {{15, 19, std::nullopt}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shownRows(days, c.pick), c.rows);
}

// The search resumes one character after each match, so overlapping matches would count
// separately. The tags counted below cannot overlap.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SvgChart, BarsWithoutAValueAreGapsInTheLine) {
    std::vector<ChartPoint> points;
    const std::optional<double> values[] = {1.0, 2.0, std::nullopt, 3.0, 0.5, 0.25, std::nullopt, std::nullopt, 4.0};
    // The single digit behind "2024-01-0" works for up to nine points. The last member is the
    // price, left out here so that the lines counted below belong to the result alone.
    for (std::size_t i = 0; i < 9; ++i) points.push_back({"2024-01-0" + std::to_string(i + 1), values[i], std::nullopt});
    ChartOptions options;
    options.title = "BIGORDER <600000> & more";
    const std::string svg = svgChart(options, points);
    EXPECT_EQ(count(svg, "<polyline"), 2u);  // runs 1-2 and 4-6; bar 9 stands alone
    EXPECT_EQ(count(svg, "<circle"), 6u);    // few bars: each value marked
    // The title goes into XML, where a bare < or & would make the file unreadable, so the
    // characters have to be escaped.
    EXPECT_NE(svg.find("BIGORDER &lt;600000&gt; &amp; more"), std::string::npos);
    EXPECT_NE(svg.find(">2024-01-01<"), std::string::npos);
    EXPECT_NE(svg.find(">2024-01-09<"), std::string::npos);
    // A missing value must not reach the number formatting at all, as coordinates of nan would
    // spoil the path.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    // The closing tag with its line break is 7 characters long, so this says that the text ends
    // with it and has nothing behind it.
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);

    options.title = "nothing";
    // With no value at all there is no smallest or largest one to scale by; the chart is still
    // drawn and says so in words.
    const std::string empty = svgChart(options, {{"2024-01-02", std::nullopt, std::nullopt}});
    EXPECT_EQ(count(empty, "<polyline"), 0u);
    EXPECT_NE(empty.find("no values"), std::string::npos);
}

TEST(SvgChart, TicksAreRoundAndFitTheData) {
    // The step is the span divided by the wanted number, rounded up to a round value: 0.95 / 5 is
    // 0.19 and gives 0.2, 2977450 / 5 is 595490 and gives a million, and 10 / 4 stays 2.5. The
    // ends move outward to multiples of the step. The vectors are compared exactly, so ticks built
    // by adding 0.2 again and again could miss the expected values by a rounding error.
    EXPECT_EQ(roundTicks(15.02, 15.97, 5), (std::vector<double>{15, 15.2, 15.4, 15.6, 15.8, 16}));
    EXPECT_EQ(roundTicks(0, 2977450, 5), (std::vector<double>{0, 1e6, 2e6, 3e6}));
    EXPECT_EQ(roundTicks(-3, 7, 4), (std::vector<double>{-5, -2.5, 0, 2.5, 5, 7.5}));
    const auto near = roundTicks(0.31, 0.37, 5);
    EXPECT_LE(near.front(), 0.31);
    EXPECT_GE(near.back(), 0.37);
    EXPECT_GT(near.front(), 0.2);  // not forced to 0
    // The span is 0 here, and a step taken from it would be 0 too, so the range has to be widened
    // first.
    const auto one = roundTicks(5, 5, 5);  // a single value gets a range around it
    EXPECT_LT(one.front(), 5);
    EXPECT_GT(one.back(), 5);
    // The largest tick settles the unit for the whole axis and the step settles the decimals: a
    // step of 10000 is 0.01 million, so 2980000 is shown with two places. The last case needs all
    // six places, because rounding would make neighbouring ticks look alike. Zero carries no unit.
    struct Case {
        double value, step, largest;
        const char* text;
    } cases[] = {
        {2980000, 10000, 3000000, "2.98M"}, {150000, 50000, 200000, "150k"}, {0.25, 0.05, 0.4, "0.25"},
        {0, 1000000, 3000000, "0"},         {15.5, 0.5, 16, "15.5"},          {2500, 500, 3000, "2.5k"},
        {-5, 5, 10, "-5"},                  {16777215, 1, 16777215, "16.777215M"},
    };
    for (const Case& c : cases) EXPECT_EQ(tickLabel(c.value, c.step, c.largest), c.text) << c.value;
}

TEST(SvgChart, LongSeriesStaySmallWithoutDots) {
    std::vector<ChartPoint> points;
    // 7919 shares no factor with 1000, so the results jump about between 2900000 and 2999900 where
    // a smooth line would be easy to shorten. Bar 12000 is the one gap, and the price has a value
    // for every bar.
    for (int i = 0; i < 25000; ++i)
        points.push_back({"2024-01-01", i == 12000 ? std::nullopt : std::optional<double>(2.9e6 + (i * 7919 % 1000) * 100.0),
                          std::optional<double>(10 + i % 13)});
    ChartOptions options;
    options.title = "long";
    options.priceLabel = "close (word7)";
    options.width = 900;
    const std::string svg = svgChart(options, points);
    // 64 KB for two lines of about 25000 points each is little more than one byte a point, so the
    // chart can pass only if it thins the points out.
    EXPECT_LT(svg.size(), 64u * 1024);
    EXPECT_EQ(count(svg, "<circle"), 0u);
    EXPECT_EQ(count(svg, "<polyline"), 3u);  // the result in two runs around the gap, the price in one
    EXPECT_NE(svg.find(">close (word7)<"), std::string::npos);
    // The trailing zeros matter: labels of one axis keep the same number of decimals, so 2.90M and
    // 3.00M line up with the ticks between them.
    EXPECT_NE(svg.find(">2.90M<"), std::string::npos);
    EXPECT_NE(svg.find(">3.00M<"), std::string::npos);
    EXPECT_NE(svg.find("height=\"420\""), std::string::npos);  // 280 and half of it for the price
}

// A statistics file of records of days from first on, each field k holding
// (k + 1) * 100 times the record's number from 1, and cut bytes of a record more.
std::vector<std::uint8_t> statFile(std::int64_t first, std::size_t records, std::size_t cut = 0) {
    std::vector<std::uint8_t> bytes(data::kStatHeaderSize + data::kStatRecordSize * records + cut, 0);
    for (std::size_t r = 0; r < records; ++r) {
        std::uint8_t* p = bytes.data() + data::recordOffset(r);
        const std::int64_t day = first + static_cast<std::int64_t>(r);
        p[0] = static_cast<std::uint8_t>(day);
        p[1] = static_cast<std::uint8_t>(day >> 8);
        for (std::size_t k = 0; k < toolcommon::kValueFields.size(); ++k) {
            const data::StatField f = toolcommon::kValueFields[k].field;
            const std::uint32_t v = static_cast<std::uint32_t>((k + 1) * 100 * (r + 1));
            for (int b = 0; b < f.width; ++b) p[f.offset + b] = static_cast<std::uint8_t>(v >> (8 * b));
        }
    }
    return bytes;
}

TEST(FieldsChart, APanelAFieldWithItsNameAxisAndDates) {
    FieldsChart chart;
    chart.title = "600000: every field";
    for (std::size_t k = 0; k < toolcommon::kValueFields.size(); ++k) chart.fields.push_back(k);
    const std::int64_t day = 19724;  // 2024-01-02
    const std::string svg = fieldsChart(chart, statFile(day, 3, 10));  // the record cut short is not drawn
    EXPECT_EQ(count(svg, "<polyline"), 8u);
    EXPECT_EQ(count(svg, "<circle"), 24u);
    EXPECT_EQ(count(svg, "stroke=\"#888\""), 8u);  // each panel's axes
    for (const auto& f : toolcommon::kValueFields) EXPECT_EQ(count(svg, std::string(">") + f.name + "<"), 1u) << f.name;
    EXPECT_NE(svg.find(">2024-01-02<"), std::string::npos);
    EXPECT_NE(svg.find(">2024-01-04<"), std::string::npos);
    EXPECT_NE(svg.find(">3k<"), std::string::npos);  // bigOrder23 up to 2400, on an axis of its own
    EXPECT_NE(svg.find(">300<"), std::string::npos);   // orderValue1's
    const std::string height = "height=\"" + std::to_string(static_cast<int>(panelsHeight(8, fieldPlotHeight(8, std::nullopt)))) + "\"";
    EXPECT_NE(svg.find(height), std::string::npos) << height;

    // Two fields, the records of the days asked for, at the height asked for.
    chart.fields = {3, 0};
    chart.pick.from = day + 1;
    chart.height = 400;
    const std::string two = fieldsChart(chart, statFile(day, 3));
    EXPECT_EQ(count(two, "<polyline"), 2u);
    EXPECT_EQ(count(two, "<circle"), 4u);
    EXPECT_LT(two.find(">bigOrder12<"), two.find(">orderValue1<"));
    EXPECT_EQ(two.find(">2024-01-02<"), std::string::npos);
    EXPECT_NE(two.find("height=\"400\""), std::string::npos);

    chart.pick.from = day + 5;
    EXPECT_EQ(testsupport::errorText([&] { fieldsChart(chart, statFile(day, 3)); }),
              "no record of the statistics file lies in the days asked for: the chart would be empty");
    chart.pick = {};
    EXPECT_EQ(testsupport::errorText([&] { fieldsChart(chart, statFile(day, 0, 27)); }),
              "the statistics file holds no whole record to draw");
}

// The field the parameters pick, as the plug-in picks it: truncated, the
// middle field where BIGORDER's param2 is out of range, none for the rest.
TEST(CallNotes, NamesTheFieldTheParametersPick) {
    // Parameters travel as the bits of a float, so a case can hold an exact NaN, and an empty
    // optional stands for one that was not supplied.
    const auto f = [](float v) { return std::optional<std::uint32_t>(hostkit::floatBits(v)); };
    const std::optional<std::uint32_t> none;
    // The first digit in the name of a bigOrder field is the group picked by param1, the second is
    // param2. 1.9 and 2.99 truncate to 1 and 2 and pick bigOrder12. A param2 outside 1 to 3 falls
    // back to 2, while a wrong param1 picks nothing. ORDER does not look at param2, so the 9 does
    // no harm. NaN and 10000000000 fit no whole number and get their own wording.
    struct Case {
        Indicator which;
        std::optional<std::uint32_t> p1, p2;
        const char* text;
    } cases[] = {
        {Indicator::BigOrder, f(1), f(1), "bigOrder11 / 1000"},
        {Indicator::BigOrder, f(1.9f), f(2.99f), "bigOrder12 / 1000"},
        {Indicator::BigOrder, f(2.5f), f(3.7f), "bigOrder23 / 1000"},
        {Indicator::BigOrder, f(2), none, "bigOrder22 / 1000 (param2 not supplied, which reads as 0, is outside 1 to 3: the group's middle field)"},
        {Indicator::BigOrder, f(1), f(-1), "bigOrder12 / 1000 (param2 -1 is outside 1 to 3: the group's middle field)"},
        {Indicator::BigOrder, f(3), f(1), "none: param1 3 picks no field (BIGORDER takes 1 or 2); the call returns 0 and writes no value, only 0.0 to bars older than the record under its cursor"},
        {Indicator::BigOrder, f(0.5f), f(1), "none: param1 0.5, which truncates to 0, picks no field (BIGORDER takes 1 or 2); the call returns 0 and writes no value, only 0.0 to bars older than the record under its cursor"},
        {Indicator::Order, f(1), none, "orderValue1"},
        {Indicator::Order, f(2.7f), f(9), "orderValue2"},
        {Indicator::Order, std::optional<std::uint32_t>(0x7FC00000u), none, "none: param1 nan, which is no whole number, picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2); the call returns 0 and writes no value, only 0.0 to bars older than the record under its cursor"},
        {Indicator::Order, f(1e10f), none, "none: param1 10000000000, which is out of range for a 32-bit whole number (read as -2147483648), picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2); the call returns 0 and writes no value, only 0.0 to bars older than the record under its cursor"},
        {Indicator::Order, none, f(1), "none: param1 not supplied, which reads as 0, picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2); the call returns 0 and writes no value, only 0.0 to bars older than the record under its cursor"},
    };
    for (const Case& c : cases) {
        const FieldPick pick = fieldPick(c.which, c.p1, c.p2);
        EXPECT_EQ(pick.text(), c.text);
        // picked and the text are checked against each other, so a description cannot name a field
        // for a call that has none, or the other way round.
        EXPECT_EQ(pick.picked, pick.text().compare(0, 5, "none:") != 0);
    }
}

std::vector<std::uint8_t> statFile(const std::vector<std::uint16_t>& days) {
    // Builds the smallest file that the walk can read: six zero header bytes, then 28 bytes a
    // record with the day in the first two, low byte first, and every other field 0. The days are
    // not checked, so callers can make them repeat or fall. Two days give 6 + 2 * 28 = 62 bytes.
    std::vector<std::uint8_t> bytes(6, 0);
    for (std::uint16_t d : days) {
        std::vector<std::uint8_t> r(28, 0);
        r[0] = static_cast<std::uint8_t>(d);
        r[1] = static_cast<std::uint8_t>(d >> 8);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

toolcommon::StatFindings findingsOf(const std::vector<std::uint8_t>& file) { return toolcommon::checkStatFile(data::spanOf(file)); }

std::vector<hostkit::Bar> barsOn(const std::vector<std::int32_t>& days) {
    std::vector<hostkit::Bar> out;
    for (std::int32_t d : days) {
        hostkit::Bar b;
        // Days above 24855 would overflow 32 bits here, so callers keep to smaller ones. All bars
        // lie at midnight, and their other words keep the defaults of Bar.
        b.time = d * 86400;
        out.push_back(b);
    }
    return out;
}

TEST(CallNotes, WarnsOfBarsOutOfOrderAndBarsWithoutARecord) {
    const StatFileState file = statFileState("x.DAT", statFile({19724, 19725, 19726}));
    ASSERT_EQ(file.kind, StatFileState::Usable);
    // Day 19725 appears twice and brings no warning: only a bar older than the one before it
    // counts as out of order.
    EXPECT_TRUE(barWarnings(barsOn({19724, 19725, 19725, 19726}), &file).empty());
    // These bars fall twice but give one warning, which names the first fall. The 93 characters
    // compared are that opening part; what follows it is left free to change.
    const auto newestFirst = barWarnings(barsOn({19726, 19725, 19724}), &file);
    ASSERT_EQ(newestFirst.size(), 1u);
    EXPECT_EQ(newestFirst[0].substr(0, 93),
              "the bars are not in ascending time order: bar 2 (2024-01-03) is older than bar 1 (2024-01-04)");
    // These bars rise properly but end long before the first record, which is a different warning:
    // it sets the two ranges side by side to show that they do not meet.
    const auto elsewhere = barWarnings(barsOn({19000, 19001}), &file);
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_EQ(elsewhere[0], "no bar has a record of its day, so no bar gets a value: the bars run from 2022-01-08 to "
                            "2022-01-09, the file's records from 2024-01-02 to 2024-01-04");
    // Nothing to say without bars or without a usable file.
    EXPECT_TRUE(barWarnings({}, &file).empty());
    // No bytes stands for a file that was not found, which is not the same as an empty file.
    const StatFileState missing = statFileState("x.DAT", std::nullopt);
    EXPECT_TRUE(barWarnings(barsOn({19000}), &missing).empty());
}

TEST(CallNotes, RefusalsGiveTheirReason) {
    // Three ways to have no usable file: not found, one byte short of the 34 that a header and one
    // record need, and a code that belongs to no market. The last has no path to ask about, so its
    // state is filled in by hand.
    const StatFileState missing = statFileState("sh/DAYSTAT/600001.DAT", std::nullopt);
    const StatFileState shortFile = statFileState("sh/DAYSTAT/601988.DAT", std::vector<std::uint8_t>(33));
    StatFileState noMarket;
    noMarket.kind = StatFileState::NoMarket;
    noMarket.shown = "399005";
    using data::Refusal;
    // The period is given as the reason although the file is missing too, so the refusal decides
    // the text and not the state of the file.
    EXPECT_EQ(refusalReason(Refusal::WrongPeriod, Indicator::BigOrder, 2, &missing),
              "BIGORDER needs period type 8, not 2");
    // FIRST reads no statistics file, so it may be called without a state; a null pointer has to
    // be accepted here.
    EXPECT_EQ(refusalReason(Refusal::WrongPeriod, Indicator::First, 8, nullptr), "FIRST needs period type 2, not 8");
    // A call that was not refused and still has nothing to show is explained by the absence of
    // bars.
    EXPECT_EQ(refusalReason(Refusal::None, Indicator::First, 2, nullptr), "no bars");
    EXPECT_EQ(refusalReason(Refusal::NoFile, Indicator::Order, 8, &missing),
              "no usable statistics file: sh/DAYSTAT/600001.DAT: not found");
    EXPECT_EQ(refusalReason(Refusal::FileTooShort, Indicator::Order, 8, &shortFile),
              "no usable statistics file: sh/DAYSTAT/601988.DAT: 33 bytes, too short to use (34 at least)");
    EXPECT_EQ(refusalReason(Refusal::NoMarket, Indicator::Order, 8, &noMarket), "the code \"399005\" belongs to no market");
    // What datahost cannot tell more of, the plug-in's own words.
    EXPECT_EQ(refusalReason(Refusal::NoResultBuffer, Indicator::Order, 8, nullptr), data::refusalText(Refusal::NoResultBuffer));
    EXPECT_EQ(refusalReason(Refusal::OutOfMemory, Indicator::BigOrder, 8, &missing), "out of memory");
    EXPECT_EQ(statFileState("a.DAT", statFile({1, 2})).description(), "a.DAT: 62 bytes, 2 whole records");
    std::vector<std::uint8_t> cut = statFile({1, 2});
    // 40 bytes are 6 + 28 + 6: one whole record and 6 bytes of the next.
    cut.resize(40);
    EXPECT_EQ(statFileState("a.DAT", cut).description(), "a.DAT: 40 bytes, 1 whole record and one cut short");
}

TEST(CallNotes, TheFilesOwnDaysAsBars) {
    // Day 24855 is the last whose midnight fits in 32 bits, so the record of day 24856 cannot
    // become a bar. It is left out and counted.
    std::vector<std::uint8_t> file = statFile({10, 12, 24855, 24856, 13});
    // The full file has 146 bytes, and 120 remain: the header, four whole records and 2 bytes.
    // Those two hold the day, which is enough for a bar.
    file.resize(file.size() - 26);  // record 4 keeps its day's 2 bytes
    std::size_t leftOut = 0;
    const auto bars = barsFromRecords(file, &leftOut);
    std::vector<std::int32_t> times;
    for (const auto& b : bars) times.push_back(b.time);
    // The order is that of the file, not of time: day 13 stays last although it is older than the
    // one before.
    EXPECT_EQ(times, (std::vector<std::int32_t>{864000, 1036800, 24855 * 86400, 13 * 86400}));
    EXPECT_EQ(leftOut, 1u);
    // A file that holds only its header gives no bars, and the count of those left out may be
    // declined with a null pointer.
    EXPECT_TRUE(barsFromRecords(std::vector<std::uint8_t>(6), nullptr).empty());
    // Straight into host memory: each bar's first word, the rest left alone.
    std::vector<std::uint8_t> host(4 * 32 + 1, 0xAB);
    // With no destination the bars are only counted, which lets a caller find out how much memory
    // to provide. The buffer above has room for four bars of 32 bytes and one byte more, all set
    // to 0xAB, so a write in the wrong place shows.
    EXPECT_EQ(writeBarTimes(file, nullptr), 4u);
    EXPECT_EQ(writeBarTimes(file, host.data()), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        std::int32_t t;
        // Copied with memcpy because the buffer is made of bytes, and reading an int32_t through a
        // cast pointer would not be allowed.
        std::memcpy(&t, host.data() + 32 * i, 4);
        EXPECT_EQ(t, times[i]);
        EXPECT_EQ(host[32 * i + 4], 0xAB);
    }
    // The byte just behind the fourth bar: it changes if writing runs past the end.
    EXPECT_EQ(host[128], 0xAB);
}

// Bars with these times and result slots, as a call leaves them.
CalledBars called(const std::vector<std::int32_t>& times, const std::vector<std::uint32_t>& slots) {
    // The functions keep their own copies of the vectors, since most callers pass temporaries that
    // are gone when the functions are called. at() throws for an index outside the vectors, so a
    // row taken from the wrong bar fails loudly.
    return {times.size(), [times](std::size_t i) { return times.at(i); }, [slots](std::size_t i) { return slots.at(i); },
            [slots](std::size_t i) { return slots.at(i) == hostkit::kUntouched ? std::string("left alone") : std::string(); },
            ""};
}

TEST(Screen, RowsRankAndQuoteAsCsvReadersExpect) {
    const ScreenTarget a{"600000", "sh", "SH", "", false, "", ""};
    const ScreenTarget b{"000002", "sz", "SZ", "", false, "", ""};
    const ScreenTarget c{"990001", "B$", "B$", "", false, "", ""};
    std::vector<ScreenRow> rows;
    const std::vector<std::int32_t> bars = {19724 * 86400, 19725 * 86400, 19726 * 86400};
    addResultRows(a, called(bars, {hostkit::floatBits(1), hostkit::floatBits(5), hostkit::floatBits(2)}), ScreenPick{},
                  rows);
    addResultRows(b, called(bars, {hostkit::floatBits(7), hostkit::kUntouched, hostkit::floatBits(3)}),
                  ScreenPick{19725, 1}, rows);
    addResultRows(c, called(bars, {0, 0, 0}), ScreenPick{std::nullopt, 2}, rows);
    addReasonRow(a, "refused: a, b", rows);
    EXPECT_EQ(screenCsv(rows),
              "code,market,date,value,reason\n"
              "600000,SH,2024-01-04,2,\n"
              "000002,SZ,2024-01-03,,left alone\n"
              "990001,B$,2024-01-03,0,\n"
              "990001,B$,2024-01-04,0,\n"
              "600000,SH,,,\"refused: a, b\"\n");
    std::size_t leftOut = 0;
    const auto top = ranked(rows, true, 2, leftOut);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].value, "2");
    EXPECT_EQ(top[1].code, "990001");
    EXPECT_EQ(leftOut, 2u);
    EXPECT_EQ(ranked(rows, false, 10, leftOut).back().code, "600000");
    std::vector<ScreenRow> missingDay;
    addResultRows(a, called(bars, {0, 0, 0}), ScreenPick{20000, 1}, missingDay);
    EXPECT_EQ(missingDay[0].reason, "no bar of that day: the last bar is of 2024-01-04");
    EXPECT_EQ(missingDay[0].date, "2024-10-04");
    EXPECT_EQ(toolcommon::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

// Each kind, from the walk's own examples, told in one line with the bars' numbers and dates.
TEST(SlotReasons, ALineAKindWithTheBarsAndTheirDates) {
    struct Case {
        std::vector<std::uint16_t> records;
        std::size_t cut;
        std::vector<std::int32_t> bars;
        std::vector<std::string> notes;
    } cases[] = {
        {{10, 11, 13, 14}, 0, {10, 11, 12, 13, 14}, {"bar 3 (1970-01-13): given 0: older than the record under the walk's cursor (no record of that day there)"}},
        {{10, 12, 13, 15}, 0, {12, 14, 15}, {"bar 2 (1970-01-15): left as the host passed it: the walk skipped to a newer record (the file has no record of that day there)"}},
        {{10, 11}, 0, {10, 11, 12, 13}, {"bars 3-4 (1970-01-13 to 1970-01-14): left as the host passed them: past the file's last record, of 1970-01-12"}},
        {{10, 10, 10, 12}, 0, {12}, {"bar 1 (1970-01-13): left as the host passed it: the file repeats a day, so the walk's skip ran out of steps before that day"}},
        {{10, 11}, 0, {10, 10}, {"bar 2 (1970-01-11): given 0: a bar day given twice (the bar before took the day's record)"}},
        {{12, 10, 11}, 0, {10, 11, 12}, {"bars 1-2 (1970-01-11 to 1970-01-12): given 0: older than the record under the walk's cursor (no record of that day there)"}},
        {{10, 11}, 20, {10, 11}, {"bar 2 (1970-01-12): values from a record cut short: record 1 keeps 8 of its 28 bytes, and the fields past them read 0"}},
        {{10, 11, 12, 20}, 0, {10, 11, 12}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = statFile(c.records);
        file.resize(file.size() - c.cut);
        std::vector<std::int32_t> times;
        for (std::int32_t d : c.bars) times.push_back(d * 86400);
        const std::vector<std::uint32_t> slots(times.size(), 0);
        const toolcommon::StatFindings findings = findingsOf(file);
        const WalkCall call{&file, &findings, &times, &slots, true};
        EXPECT_EQ(walkNotes(call, testsupport::walkReasons(file, times)), c.notes) << c.notes.size();
    }
    // No field picked: the paired bars are left alone, and said so once.
    const std::vector<std::uint8_t> file = statFile({10, 11});
    const std::vector<std::int32_t> times = {10 * 86400, 11 * 86400, 12 * 86400};
    const std::vector<std::uint32_t> slots(3, hostkit::kUntouched);
    const toolcommon::StatFindings findings = findingsOf(file);
    const WalkCall none{&file, &findings, &times, &slots, false};
    const auto reasons = testsupport::walkReasons(file, times);
    EXPECT_EQ(walkNotes(none, reasons),
              (std::vector<std::string>{
                  "bars 1-2 (1970-01-11 to 1970-01-12): left as the host passed them: paired with the records of their days, but "
                  "the parameters pick no field",
                  "bar 3 (1970-01-13): left as the host passed it: past the file's last record, of 1970-01-12"}));
    // Of the bars shown alone.
    EXPECT_EQ(walkNotes(none, reasons, {false, true, false}),
              (std::vector<std::string>{"bar 2 (1970-01-12): left as the host passed it: paired with the record of its day, but the "
                                        "parameters pick no field"}));
    EXPECT_EQ(walkNotes(none, reasons, {false, false, true}),
              (std::vector<std::string>{"bar 3 (1970-01-13): left as the host passed it: past the file's last record, of 1970-01-12"}));
    EXPECT_EQ(slotReasonText(none, reasons, 0), "left as the host passed it: paired with the record of its day, but the parameters pick no field");
    EXPECT_FALSE(walkMismatch(none, reasons));
}

TEST(SlotReasons, ADllThatPairsOtherwiseIsCalledOut) {
    // Bars 1, 2 and 4 paired, bar 3 in the gap given 0, bar 5 past the end left alone.
    const std::vector<std::uint8_t> file = statFile({10, 11, 13});
    const std::vector<std::int32_t> times = {10 * 86400, 11 * 86400, 12 * 86400, 13 * 86400, 14 * 86400};
    const auto reasons = testsupport::walkReasons(file, times);
    const toolcommon::StatFindings findings = findingsOf(file);
    const std::uint32_t one = hostkit::floatBits(1), none = hostkit::kUntouched;
    const std::string tail = "): this DLL pairs bars with records in another way";
    struct Case {
        std::vector<std::uint32_t> slots;
        std::string mismatch;
    } cases[] = {
        {{one, one, 0, one, none}, "none"},
        {{one, one, 0, one, one}, "bar 5 (1970-01-15): the slot is not what the walk's rules give (left alone for bar 5" + tail},
        {{one, one, none, one, 0}, "bars 3 (1970-01-13) and 5 (1970-01-15): the slots are not what the walk's rules give (0 for bar 3" + tail},
        {{none, one, 0, one, none}, "bar 1 (1970-01-11): the slot is not what the walk's rules give (a value for bar 1" + tail},
    };
    for (const Case& c : cases) {
        const WalkCall call{&file, &findings, &times, &c.slots, true};
        EXPECT_EQ(walkMismatch(call, reasons).value_or("none"), c.mismatch);
    }
}

TEST(SlotReasons, BarListsAreRunsAndLongOnesEndInACount) {
    std::vector<std::int32_t> times;
    for (int d = 0; d < 40; ++d) times.push_back((19724 + d) * 86400);
    // Positions go in counted from 0 and come out counted from 1: position 4 is bar 5, four days
    // after 2024-01-02.
    EXPECT_EQ(barList({4}, times), "bar 5 (2024-01-06)");
    EXPECT_EQ(barList({1, 2, 3, 7}, times), "bars 2-4 (2024-01-03 to 2024-01-05) and 8 (2024-01-09)");
    // Positions 8, 9 and 10 form one run but count as 3 more: the number at the end is of bars,
    // not of runs. Four runs are written out before that.
    EXPECT_EQ(barList({0, 2, 4, 6, 8, 9, 10}, times),
              "bars 1 (2024-01-02), 3 (2024-01-04), 5 (2024-01-06), 7 (2024-01-08) and 3 more");
}

TEST(SlotReasons, FilesWhoseDaysRepeatOrFallAreNamed) {
    // The jump from 11 to 20 brings no warning, because days may be missing as long as they rise.
    EXPECT_FALSE(fileDaysWarning(findingsOf(statFile({10, 11, 20}))));
    // Records 1 and 3 repeat a day and record 4 falls from 11 to 9. Repeats and falls are counted
    // separately, and each kind names its first record, so "1 more" refers to record 3.
    EXPECT_EQ(fileDaysWarning(findingsOf(statFile({10, 10, 11, 11, 9}))).value_or(""),
              "the statistics file's days do not rise from record to record: record 1 repeats 1970-01-11 and 1 more; "
              "record 4 falls back to 1970-01-10 after 1970-01-12; the walk expects them rising, so bars after that may "
              "get 0 or nothing");
}

TEST(SlotReasons, FirstWritesOnlyTheLastSlot) {
    const std::vector<std::int32_t> times = {19724 * 86400, 19725 * 86400, 19726 * 86400};
    EXPECT_EQ(firstNotes(times, {0, hostkit::floatBits(2), hostkit::floatBits(3)}),
              (std::vector<std::string>{
                  "bars 1-2 (2024-01-02 to 2024-01-03): left as the host passed them: FIRST writes only the last bar's slot",
                  "bar 3 (2024-01-04): word7 of bar 2, the first above 1e-7"}));
    EXPECT_EQ(firstNotes({times[0]}, {hostkit::floatBits(1e-8f)}),
              (std::vector<std::string>{"bar 1 (2024-01-02): left as the host passed it: no bar's word7 lies above 1e-7"}));
    // Of the bars shown alone: the last bar's line only where it is shown.
    const std::vector<std::uint32_t> words = {0, hostkit::floatBits(2), hostkit::floatBits(3)};
    EXPECT_EQ(firstNotes(times, words, {false, true, false}),
              (std::vector<std::string>{"bar 2 (2024-01-03): left as the host passed it: FIRST writes only the last bar's slot"}));
    EXPECT_EQ(firstNotes(times, words, {false, false, true}),
              (std::vector<std::string>{"bar 3 (2024-01-04): word7 of bar 2, the first above 1e-7"}));
}

const Table& table() {
    static const Table t = commandTable(nullptr, nullptr, nullptr);
    return t;
}

CommandLine parse(const std::vector<std::string>& args) { return parseCommandLine(table(), args); }

std::string usageError(const std::vector<std::string>& args) {
    return testsupport::errorText<toolcommon::UsageError>([&] { parse(args); });
}

// Each command, in any case, with what it needs; every option the table does
// not give it is refused by name.
TEST(Options, OneTableForWhatAppliesWhere) {
    const std::vector<std::pair<std::vector<std::string>, unsigned>> commands = {
        {{"BIGORDER", "--code", "600000"}, kForBigOrder}, {{"order", "--code", "600000"}, kForOrder},
        {{"First", "--bars", "b.csv"}, kForFirst},        {{"text", "a", "b", "c"}, kForText},
        {{"SCREEN", "order"}, kForScreen},
    };
    for (const auto& [command, bit] : commands) {
        const CommandLine line = parse(command);
        ASSERT_NE(line.command, nullptr);
        EXPECT_EQ(line.command->bit, bit);
        for (const auto& row : table().options) {
            if (row.commands & bit) continue;
            const std::string name = row.name;
            std::vector<std::string> args = command;
            args.push_back(name);
            if (row.value) args.push_back("2");
            EXPECT_EQ(usageError(args), name + " does not apply to " + line.command->name);
        }
    }
    EXPECT_EQ(parse({"SCREEN", "bigorder"}).options.which, Indicator::BigOrder);
    EXPECT_EQ(parse({"first", "--bars", "b.csv"}).options.which, Indicator::First);
}

TEST(Options, ValuesAreReadAsTheirCommandsNeedThem) {
    const Options o = parse({"--dll", "x.dll", "FIRST", "--bars=b.csv", "--word7", "close", "--price", "close",
                                    "--svg", "c.svg", "--param1", "0x3FC00000", "--param2", "2", "--word3", "open"}).options;
    EXPECT_EQ(o.dll, "x.dll");
    EXPECT_EQ(o.priceWord, 7);
    EXPECT_EQ(o.params[0], 0x3FC00000u);
    EXPECT_EQ(o.params[1], 0x40000000u);
    EXPECT_EQ(o.wordColumns, (std::map<int, std::string>{{3, "open"}, {7, "close"}}));
    const Options t = parse({"TEXT", "--code-page", "1252", "--encoding", "UTF-8", "--end-file", "e.txt", "a", "b"}).options;
    EXPECT_EQ(t.codePage, 1252u);
    EXPECT_EQ(t.encoding, TextEncoding::Utf8);
    EXPECT_EQ(t.textFiles[2], "e.txt");
    EXPECT_EQ(t.texts, (std::vector<std::string>{"a", "b"}));
    const Options r = parse({"ORDER", "--code", "600000", "--last", "5", "--from", "2024-01-02", "--to", "2024-01-02", "--svg",
                             "c.svg", "--svg-fields", "BigOrder12,orderValue1"}).options;
    EXPECT_EQ(r.last, 5u);
    EXPECT_EQ(r.from, 19724);
    EXPECT_EQ(r.to, 19724);
    EXPECT_EQ(r.svgFields, (std::vector<std::size_t>{3, 0}));
    EXPECT_EQ(parse({"ORDER", "--code", "600000", "--svg", "c.svg", "--svg-fields", "ALL"}).options.svgFields.size(), 8u);
    const Options s = parse({"screen", "ORDER", "--last", "3", "--bottom", "2"}).options;
    EXPECT_EQ(s.last, 3u);
    EXPECT_EQ(s.bottom, 2u);
    EXPECT_FALSE(s.top);
    EXPECT_TRUE(parse({"screen", "ORDER", "--version"}).version);
    EXPECT_TRUE(parse({"TEXT", "-h"}).help);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"ORDER", "--code", "600000", "--param1", "1e40"}, "--param1 1e40 is out of range: a 32-bit float lies within -3.4e38 to 3.4e38"},
        {{"ORDER", "--code", "600000", "--param1", " 1"}, "--param1 takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex digits, not \" 1\""},
        {{"ORDER", "--code", "600000", "--param2", "one"}, "--param2 takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex digits, not \"one\""},
        {{"ORDER", "--code", "600000", "--period", "99999999999"}, "--period 99999999999 is out of range: a period type is a 32-bit whole number"},
        {{"screen", "ORDER", "--top", "5000000000"}, "--top 5000000000 is out of range: it takes a whole number from 1 to 1000000000"},
        {{"screen", "ORDER", "--last", "0"}, "--last takes a whole number of 1 or more, not \"0\""},
        {{"TEXT", "--code-page", "65001", "a", "b", "c"}, "--code-page takes the number of an ANSI code page a host runs in, such as 936 (Chinese, GBK), 950, 932, 949 or 1250 to 1258, not \"65001\""},
        {{"TEXT", "--encoding", "latin1", "a", "b", "c"}, "--encoding takes gbk (the bytes as they are) or utf-8, not \"latin1\""},
        {{"FIRST", "--bars", "b.csv", "--price", "word7"}, "--price draws a panel of the chart: give --svg FILE too"},
        {{"ORDER", "--code", "600000", "--from", "2024-02-01", "--to", "2024-01-31"}, "--from is after --to: no day lies between them"},
        {{"ORDER", "--code", "600000", "--to", "2024/01/31"}, "--to takes a day written YYYY-MM-DD, not \"2024/01/31\""},
        {{"ORDER", "--code", "600000", "--svg-fields", "all"}, "--svg-fields says what the chart draws: give --svg FILE too"},
        {{"ORDER", "--code", "600000", "--svg", "c.svg", "--svg-fields", "orderValue1,volume"},
         "--svg-fields takes all or the names of fields, a comma between them (orderValue1, orderValue2, bigOrder11, bigOrder12, "
         "bigOrder13, bigOrder21, bigOrder22, bigOrder23), not \"volume\""},
        {{"ORDER", "--code", "600000", "--svg", "c.svg", "--svg-fields", "orderValue1,ORDERVALUE1"}, "--svg-fields names ORDERVALUE1 twice"},
        {{"ORDER", "--code", "600000", "--svg", "c.svg", "--svg-fields", "all", "--size", "720x300"},
         "--size 720x300 is too low for 8 fields: it takes a height of at least 538"},
        {{"BIGORDER", "--code", "600000", "--bars", "b.csv", "--svg", "c.svg", "--svg-fields", "all", "--price", "word7"},
         "--price and --svg-fields draw different charts: give one of them"},
        {{"FIRST", "--bars", "b.csv", "--svg", "c.svg", "--svg-fields", "all"}, "--svg-fields does not apply to FIRST"},
    };
    for (const Case& c : cases) EXPECT_EQ(usageError(c.args), c.error);
}

// The --market help spells the market table's folders as the errors do, in either language.
TEST(Options, TheMarketHelpNamesTheMarketTable) {
    const auto row = std::find_if(table().options.begin(), table().options.end(),
                                  [](const auto& r) { return std::string(r.name) == "--market"; });
    ASSERT_NE(row, table().options.end());
    for (const toolcommon::Language l : {toolcommon::Language::English, toolcommon::Language::Chinese}) {
        const toolstest::InLanguage in(l);
        const std::string help = toolcommon::say(row->help), folders = marketFolders(MarketList::Or);
        EXPECT_EQ(help.compare(0, folders.size(), folders), 0) << help << " | " << folders;
    }
}

// Only a code a host could pass reaches the call; the character that is not,
// and its place, as the user typed them.
TEST(TextEncoding, CodesAHostCouldNotPassAreNamedByTheirCharacter) {
    // The codes are given as UTF-8 bytes. Where digits follow such bytes, the literal is split in
    // two, because a hexadecimal escape would otherwise swallow the 6 and the 0. The place
    // reported counts characters and not bytes: in 6 followed by the two bytes C3 A9 it is 2. A
    // control character is named only by its number and not printed. A null problem marks a code
    // that is accepted.
    struct Case {
        const char* code;
        const char* problem;
    } cases[] = {
        {"600519", nullptr},
        {"1A0001", nullptr},
        {"\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x90", "--code \"\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x90\": character 1, \"\xEF\xBC\x96\" (U+FF16), is a full-width digit"},
        {"600519\xE4\xB8\x87", "--code \"600519\xE4\xB8\x87\": character 7, \"\xE4\xB8\x87\" (U+4E07), is a Chinese character"},
        {"\xE4\xB8\x87" "60", "--code \"\xE4\xB8\x87" "60\": character 1, \"\xE4\xB8\x87\" (U+4E07), is a Chinese character"},
        {"60*", "--code \"60*\": character 3, \"*\" (U+002A), is a wildcard"},
        {"sh/600000", "--code \"sh/600000\": character 3, \"/\" (U+002F), is a path separator"},
        {"60 00", "--code \"60 00\": character 3, \" \" (U+0020), is a space"},
        {"60\t1", "--code: character 3, U+0009, is a control character"},
        {"6\xC3\xA9", "--code \"6\xC3\xA9\": character 2, \"\xC3\xA9\" (U+00E9), is a character outside ASCII"},
        {"60-001", "--code \"60-001\": character 3, \"-\" (U+002D), is a character that is no ASCII letter or digit"},
        {"600.00", "--code \"600.00\": character 4, \".\" (U+002E), is a character that is no ASCII letter or digit"},
        {"60_1", "--code \"60_1\": character 3, \"_\" (U+005F), is a character that is no ASCII letter or digit"},
        {"60#1", "--code \"60#1\": character 3, \"#\" (U+0023), is a character that is no ASCII letter or digit"},
    };
    const std::string tail = ", which no host passes in a code (codes are ASCII letters and digits, such as 600519 or 1A0001)";
    for (const Case& c : cases) EXPECT_EQ(codeProblem(c.code).value_or("none"), c.problem ? c.problem + tail : "none") << c.code;
    // An empty code has no character to point at, so it has a message of its own.
    EXPECT_EQ(codeProblem("").value_or("none"),
              "--code \"\": the code is empty (codes are ASCII letters and digits, such as 600519 or 1A0001)");
}

TEST(TextEncoding, Utf8IsDecodedStrictlyWithTheFirstBadByte) {
    // chars is the number of characters before the first fault, and bad is the place of that fault
    // in bytes. A sequence that breaks off is blamed on its first byte, so x followed by three of
    // four bytes fails at 1. Plain ASCII decodes without fault but does not count as UTF-8 text,
    // since it would look the same in either encoding; that takes at least one longer character
    // and no fault.
    struct Case {
        const char* bytes;
        std::size_t chars;
        std::optional<std::size_t> bad;
        bool utf8Text;
    } cases[] = {
        {"plain", 5, std::nullopt, false},
        {"\xE5\x90\x8D=1", 3, std::nullopt, true},
        {"ab\xFF", 2, 2, false},
        {"a\xC0\x80", 1, 1, false},          // an overlong NUL
        {"\xED\xA0\x80", 0, 0, false},        // a surrogate
        {"x\xF0\x9F\x98\x80", 2, std::nullopt, true},
        {"x\xF0\x9F\x98", 1, 1, false},      // cut short
        {"\xB0\x41=1", 0, 0, false},          // code-page-936 bytes
    };
    for (const Case& c : cases) {
        const Utf8Text t = decodeUtf8(c.bytes);
        EXPECT_EQ(t.chars.size(), c.chars) << c.bytes;
        // Compared as optionals, so a fault at byte 0 is not confused with no fault at all.
        EXPECT_EQ(t.badByte, c.bad) << c.bytes;
        EXPECT_EQ(isUtf8Text(c.bytes), c.utf8Text) << c.bytes;
    }
    EXPECT_EQ(decodeUtf8("x\xF0\x9F\x98\x80").chars[1], U'\U0001F600');
    // The emoji takes bytes 1 to 4, so the y after it starts at 5. There is one offset for each
    // character and none for the end of the text.
    EXPECT_EQ(decodeUtf8("x\xF0\x9F\x98\x80y").offsets, (std::vector<std::size_t>{0, 1, 5}));
}

// The native pass's days against the file's own: the same bars, and clean
// only where the bars pair one by one with whole records.
TEST(ScreenDays, TheIndexGivesTheFilesOwnBarsAndTellsCleanFiles) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> days;
        std::size_t cut;  // bytes taken off the end
        bool clean;
    } cases[] = {
        {"rising", {10, 11, 13, 20}, 0, true},
        {"one record", {19900}, 0, true},
        {"day 0 first", {0, 1, 2}, 0, true},
        {"past 2038", {24854, 24855, 24856, 30000}, 0, true},
        {"repeated", {10, 11, 11, 12}, 0, false},
        {"falling", {10, 12, 11}, 0, false},
        {"cut short", {10, 11, 12}, 5, false},
        {"cut inside the day", {10, 11, 12}, 27, false},
        {"too short", {10}, 1, false},
        {"no records", {}, 0, false},
    };
    std::string index(kDaysMagic, sizeof kDaysMagic);
    std::vector<std::vector<std::uint8_t>> files;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = statFile(c.days);
        file.resize(file.size() - c.cut);
        files.push_back(file);
        appendFileDays(index, std::string("sh/DAYSTAT/") + c.name, data::spanOf(file));
    }
    const DaysIndex days(reinterpret_cast<const std::uint8_t*>(index.data()), index.size());
    EXPECT_EQ(days.find("sh/DAYSTAT/elsewhere"), nullptr);
    for (std::size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const FileDays* f = days.find(std::string("sh/DAYSTAT/") + cases[k].name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->size, files[k].size());
        EXPECT_EQ(f->clean(), cases[k].clean);
        const std::size_t count = writeBarTimes(files[k], nullptr);
        ASSERT_EQ(f->writeBarTimes(nullptr), count);
        std::vector<std::uint8_t> fromFile(32 * count + 1, 0xAB), fromIndex(32 * count + 1, 0xAB);
        writeBarTimes(files[k], fromFile.data());
        f->writeBarTimes(fromIndex.data());
        EXPECT_EQ(fromIndex, fromFile);
        if (!f->clean()) continue;
        // A clean file's bars from any bar on: the tail of the whole chart, bar k record k.
        for (std::size_t from = 0; from < count; ++from) {
            std::vector<std::uint8_t> tail(32 * count + 1, 0xAB);
            ASSERT_EQ(f->writeBarTimes(tail.data(), from), count - from);
            EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 32 * (count - from), fromFile.begin() + 32 * from));
            std::int32_t time;
            std::memcpy(&time, fromFile.data() + 32 * from, 4);
            EXPECT_EQ(f->barTime(from), time);
        }
    }
    // A days file cut anywhere, or of another kind, is refused whole.
    for (std::size_t size : {std::size_t{0}, std::size_t{7}, sizeof kDaysMagic + 3, index.size() - 1}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(DaysIndex(reinterpret_cast<const std::uint8_t*>(index.data()), size), std::runtime_error);
    }
}

// What the screen's processes hand each other survives any bytes, however
// the pipe splits the stream; the first target that failed is the one told.
TEST(ScreenWire, TargetsRowsAndErrorsComeThroughWhole) {
    ScreenTarget odd{"60\n0,\"x\"", "B$", "B$", std::string("a\0b", 3), true, "why\r\n", "B$/DAYSTAT/\xE9.DAT"};
    const std::vector<ScreenTarget> targets = {odd, {"600000", "sh", "SH", "p", false, "", "sh/DAYSTAT/600000.DAT"}};
    const std::vector<ScreenTarget> back = decodeTargets(encodeTargets(targets));
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(back[k].code, targets[k].code);
        EXPECT_EQ(back[k].directory, targets[k].directory);
        EXPECT_EQ(back[k].market, targets[k].market);
        EXPECT_EQ(back[k].path, targets[k].path);
        EXPECT_EQ(back[k].index, targets[k].index);
        EXPECT_EQ(back[k].unreachable, targets[k].unreachable);
        EXPECT_EQ(back[k].below, targets[k].below);
    }
    EXPECT_THROW(decodeTargets(encodeTargets(targets).substr(1)), std::runtime_error);

    ScreenRow a{"600000", "SH", "2024-07-04", "-0", std::string("r\0\n", 3), -0.0f, -25000, true};
    ScreenRow b{"000002", "SZ", "", "", "refused", std::nullopt, std::nullopt, false};
    std::string stream;
    appendError(stream, 1, "first error");
    appendTargetRows(stream, 2, {a, b});
    appendError(stream, 3, "later error");
    appendTargetRows(stream, 0, {});
    ScreenResults results(4);
    std::string buffer;
    for (char byte : stream) {  // a byte at a time, as a pipe may give it
        buffer += byte;
        takeFrames(buffer, results);
    }
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(results.doneCount, 2u);
    EXPECT_TRUE(results.done[0] && results.rows[0].empty());
    ASSERT_TRUE(results.done[2]);
    ASSERT_EQ(results.rows[2].size(), 2u);
    const ScreenRow& r = results.rows[2][0];
    EXPECT_EQ(r.reason, a.reason);
    EXPECT_EQ(r.value, "-0");
    ASSERT_TRUE(r.number && r.lastDay);
    EXPECT_TRUE(std::signbit(*r.number));
    EXPECT_EQ(*r.lastDay, -25000);
    EXPECT_TRUE(r.fileFault);
    EXPECT_FALSE(results.rows[2][1].number || results.rows[2][1].lastDay || results.rows[2][1].fileFault);
    EXPECT_EQ(results.errorAt, std::optional<std::size_t>(1));
    EXPECT_EQ(results.error, "first error");
    // A target out of range, one told twice, or a frame of no kind: no worker writes those.
    std::string outOfRange, twice, noKind("X\4\0\0\0\0\0\0\0", 9);
    appendTargetRows(outOfRange, 4, {});
    appendTargetRows(twice, 0, {});
    appendTargetRows(twice, 0, {});
    for (std::string bad : {outOfRange, twice, noKind}) {
        ScreenResults fresh(4);
        EXPECT_THROW(takeFrames(bad, fresh), std::runtime_error);
    }
}

}  // namespace
