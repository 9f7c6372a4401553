// The tools' common parts: dates, numbers, CSV, field names and atomic writes.
#include "tools/common/civil_date.h"
#include "tools/common/csv_table.h"
#include "tools/common/number_text.h"
#include "tools/common/stat_fields.h"
#include "tools/common/tool_files.h"
#include "tests/support/error_text.h"
#include "tests/support/piece_source.h"
#include "tools/tests/in_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace toolcommon;
namespace fs = std::filesystem;

// The calendar the slow way: day by day from 1899-12-31.
TEST(CivilDate, AgreesWithCountingDayByDay) {
    // Lengths for a common year. February's 29th day is not here: the step below adds it, so the
    // table itself must keep 28.
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This start and the first value of days below belong together: 1899-12-31 is 25568 days
    // before 1970-01-01. Moving one without the other makes the first assertion fail.
    CivilDate d{1899, 12, 31};
    // The range runs past both ends of an unsigned 16-bit day, whose values 0 to 65535 are
    // 1970-01-01 to 2149-06-06. It takes in negative days and the century years 1900, 2000 and
    // 2100. ASSERT ends the walk at the first difference, rather than reporting tens of thousands
    // that follow from it.
    for (std::int64_t days = -25568; days <= 65536; ++days) {
        ASSERT_EQ(daysFromCivil(d), days) << d.year << "-" << d.month << "-" << d.day;
        const CivilDate back = civilFromDays(days);
        ASSERT_TRUE(back.year == d.year && back.month == d.month && back.day == d.day) << days;
        // Of the century years in range, 1900 and 2100 divide by 100 but not by 400 and are common
        // years, while 2000 divides by 400 and is a leap year.
        const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
        // The day is raised first and then compared with the length of the month still held in d.
        // From 2024-02-28 it becomes 29, which is within 28 + 1 and stays; the next step gives 30,
        // so the date turns to March 1.
        if (++d.day > kLength[d.month - 1] + (d.month == 2 && leap ? 1 : 0)) {
            d.day = 1;
            if (++d.month > 12) {
                d.month = 1;
                ++d.year;
            }
        }
    }
}

// The parser's result is an optional, so comparing it with a number also fails when nothing was
// parsed. Years take four digits, months and days two, with hyphens between them; the looser
// spellings belong to parseDateTime.
TEST(CivilDate, ParsesOnlyRealDaysWrittenInFull) {
    EXPECT_EQ(parseIsoDate("1970-01-01"), 0);
    // 54 years of 365 days are 19710, the leap days of 1972 to 2020 add 13, and January 2 is one
    // day after the first: 19724.
    EXPECT_EQ(parseIsoDate("2024-01-02"), 19724);
    EXPECT_EQ(parseIsoDate("2024-02-29"), 19782);
    EXPECT_EQ(parseIsoDate("2000-02-29"), 11016);
    // 65535 is the largest day that 16 bits hold.
    EXPECT_EQ(formatIsoDate(65535), "2149-06-06");
    // A day before 1970 needs division that rounds down; rounding toward zero would put -1 in the
    // wrong year.
    EXPECT_EQ(formatIsoDate(-1), "1969-12-31");
    // The first rows look right digit by digit and fail on the calendar: no February 29 in 1900 or
    // 2023, no April 31, no month 13 or 0. The others break the form, among them a blank at either
    // end, which is not trimmed.
    for (const char* bad : {"1900-02-29", "2023-02-29", "2024-04-31", "2024-13-01", "2024-00-10", "2024-01-00",
                            "2024-1-02", "2024/01/02", "20240102", " 2024-01-02", "2024-01-02 ", "", "2024-01-0x"})
        EXPECT_FALSE(parseIsoDate(bad)) << bad;
}

// One-digit months and days, slashes and eight bare digits are all taken here. What is still
// refused is a text that could be read two ways or is incomplete.
TEST(CivilDate, ReadsTheFormsSpreadsheetsWrite) {
    struct Case {
        const char* text;
        std::int64_t days;
        std::int32_t seconds;
        // Tells a date alone from a midnight written out: both give seconds 0, so the seconds
        // cannot show whether the text had a time.
        bool timeGiven;
    } cases[] = {
        {"2024-01-02", 19724, 0, false},          {"2024/01/02", 19724, 0, false},
        {"2024/1/2", 19724, 0, false},            {"2024-1-2", 19724, 0, false},
        {"20240102", 19724, 0, false},            {"2024-01-02 00:00:00", 19724, 0, true},
        {"2024/1/2 0:00", 19724, 0, true},        {"2024-01-02T00:00:00.000", 19724, 0, true},
        {"2024/12/31 15:30", 20088, 55800, true}, {"2024-02-29 23:59:59", 19782, 86399, true},
    };
    // The optional is asserted before it is read through d->, since reading an empty one is
    // undefined behaviour.
    for (const Case& c : cases) {
        const auto d = parseDateTime(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->days, c.days) << c.text;
        // Seconds count from midnight: 15:30 is 15 * 3600 + 30 * 60 = 55800, and 23:59:59 is
        // 86399, the last second a day can have. A fraction of zeros adds nothing.
        EXPECT_EQ(d->seconds, c.seconds) << c.text;
        EXPECT_EQ(d->timeGiven, c.timeGiven) << c.text;
    }
    // The two separators must be the same, and a run of bare digits must be eight long, neither
    // seven nor nine. An hour may have one digit, as in 0:00, but minutes need two, so 1:5 fails.
    // 24:00 is not taken as the next day's midnight, and a point after the seconds needs digits
    // behind it.
    for (const char* bad : {"2024/01-02", "2024/1/32", "2023/2/29", "2024/001/2", "2024/1/", "202401021", "2024010",
                            "2024-01-02 ", "2024-01-02 24:00", "2024-01-02 1:60", "2024-01-02 1:5", "2024-01-02 0:00:00.",
                            "2024-01-02  0:00", "2024-01-02 0:00x", "24/1/2", "2024.01.02", "20241302"})
        EXPECT_FALSE(parseDateTime(bad)) << bad;
}

// The second argument is the largest value allowed, and it is allowed itself: 65535 passes under a
// limit of 65535 where 65536 fails.
TEST(NumberText, WholeNumbersAreStrict) {
    EXPECT_EQ(parseUnsigned("0", 10), 0u);
    // Leading zeros neither make the number octal nor count against its length.
    EXPECT_EQ(parseUnsigned("000065535", 65535), 65535u);
    EXPECT_EQ(parseUnsigned("16777215", 0xFFFFFF), 0xFFFFFFu);
    // The last text does not fit 32 bits at all: it has to be refused while its digits are read,
    // before a wrapped value could come out below the limit.
    for (const char* bad : {"65536", "-1", "+1", "1.0", "1e3", "", " 1", "0x10", "99999999999"})
        EXPECT_FALSE(parseUnsigned(bad, 65535)) << bad;
    // The lowest value has no positive counterpart in 32 bits, so a parser that reads the digits
    // as an int32 and negates them afterwards would overflow here.
    EXPECT_EQ(parseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseInt32("2147483647"), INT32_MAX);
    for (const char* bad : {"2147483648", "-2147483649", "-", "--1", "1-", "8.0", ""}) EXPECT_FALSE(parseInt32(bad)) << bad;
}

TEST(NumberText, FloatsAreReadAsWrittenOrAsRawBits) {
    struct Case {
        const char* text;
        // Results are compared as bits because float comparison would hide two of these cases: -0
        // equals 0, and a NaN does not equal itself.
        std::uint32_t bits;
    } cases[] = {
        {"1", 0x3F800000u},     {"-2", 0xC0000000u},   {"2.5", 0x40200000u},    {".5", 0x3F000000u},
        {"5.", 0x40A00000u},    {"1e-7", 0x33D6BF95u}, {"1E+2", 0x42C80000u},   {"-0", 0x80000000u},
        {"nan", 0x7FC00000u},   {"NaN", 0x7FC00000u},  {"inf", 0x7F800000u},    {"-inf", 0xFF800000u},
        {"0x3FC00000", 0x3FC00000u}, {"0xFFC0DEAD", 0xFFC0DEADu}, {"0x1", 0x00000001u},
    };
    // A text with 0x is the bit pattern and not a number in base 16: 0x3FC00000 is the float 1.5,
    // and 0x1 is the smallest positive float rather than 1.0.
    for (const Case& c : cases) EXPECT_EQ(parseFloat32Bits(c.text), c.bits) << c.text;
    // 1e39 is above the largest float, about 3.4e38, and is refused instead of turning into
    // infinity, which has to be written as inf. The last two are forms that strtof takes, so a
    // parser that simply passes its text on to strtof would fail here.
    for (const char* bad : {"", ".", "e5", "1e", "1.2.3", "0x", "0x123456789", "0xg", "1e39", "-1e39", "1,5", " 1",
                            "infinity", "0x1p3"})
        EXPECT_FALSE(parseFloat32Bits(bad)) << bad;
}

TEST(NumberText, FormattedFloatsAreShortAndReadBackExactly) {
    EXPECT_EQ(formatFloat32(0x46EBF000u), "30200");  // no exponent for an ordinary whole number
    // The shortest digits that read back are wanted. The float nearest to 2.31 lies slightly below
    // it, and printing it with nine digits would give 2.30999994.
    EXPECT_EQ(formatFloat32(*parseFloat32Bits("2.31")), "2.31");
    EXPECT_EQ(formatFloat32(*parseFloat32Bits("0.001")), "0.001");
    EXPECT_EQ(formatFloat32(*parseFloat32Bits("65.535")), "65.535");
    // 16777215 is 2^24 - 1: it needs all eight digits, and rounding to six or seven would name
    // another float.
    EXPECT_EQ(formatFloat32(*parseFloat32Bits("16777215")), "16777215");
    // One bit pattern above the float for 1e-7, so the short text is already taken and more digits
    // are needed to tell the two apart.
    EXPECT_EQ(formatFloat32(0x33D6BF96u), "1.0000001e-07");  // the float just above 1e-7
    // The text does not keep a NaN's own bits: this one reads back as 0x7FC00000, so the exact
    // round trip below leaves NaNs out.
    EXPECT_EQ(formatFloat32(0xFFC0DEADu), "nan");
    EXPECT_EQ(formatFloat32(0xFF800000u), "-inf");
    // Every finite float reads back as itself: a stride through all bit patterns.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        // The counter has 64 bits because a 32-bit one could not pass 0xFFFFFFFF: it would wrap
        // and the loop would not end there. The stride is odd, so the low bits change from step to
        // step as well as the high ones, over about 65,500 patterns of both signs.
        const auto b = static_cast<std::uint32_t>(bits);
        // An exponent of all ones marks the infinities and NaNs.
        if ((b & 0x7F800000u) == 0x7F800000u) continue;
        ASSERT_EQ(parseFloat32Bits(formatFloat32(b)), b) << std::hex << b << " " << formatFloat32(b);
    }
}

// Binary mode keeps Windows from turning \n into \r\n, so the line ends are exactly those the test
// wrote. The stream is a temporary: it is flushed and closed at the end of the statement, before a
// reader opens the file. An earlier file of the name is replaced.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives the message of the error that readCsv throws, or "no error" when it throws none, so a file
// that is read without complaint can be expected in the same way.
std::string csvError(const std::string& path) {
    return testsupport::errorText([&] { readCsv(path); });
}

TEST(CsvTable, SkipsCommentsAndBlankLinesAndCountsThem) {
    writeText("good.csv", "# a comment\r\n\r\n date , word7\r\n2024-01-02,1.5\n   \n# another\n2024-01-03 ,\t2\n");
    const CsvTable t = readCsv("good.csv");
    EXPECT_EQ(t.header().line, 3);
    EXPECT_EQ(t.header().fields, (std::vector<std::string>{"date", "word7"}));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].line, 4);
    EXPECT_EQ(t.rows[1].line, 7);
    // Blanks and tabs around an unquoted field are dropped.
    EXPECT_EQ(t.rows[1].fields, (std::vector<std::string>{"2024-01-03", "2"}));

    // The literal is split after the mark because a hex escape takes as many hex digits as follow,
    // and the d and a of "date" are hex digits.
    writeText("bom.csv", "\xEF\xBB\xBF" "date,word7\r\n2024-01-02,1\r\n");
    // Left in place, the mark would become part of the first name, and "date" would not be found.
    EXPECT_EQ(readCsv("bom.csv").header().fields, (std::vector<std::string>{"date", "word7"}));
}

TEST(CsvTable, ErrorsNameTheFileTheLineAndWhatWasExpected) {
    struct Case {
        // A std::string, since some contents are built to a length and one begins with a NUL byte:
        // that one states its 9 bytes, because a plain literal would end at the first NUL.
        std::string content;
        const char* error;
    } cases[] = {
        {"", "bad.csv: no header line naming the columns"},
        {"# only a comment\n", "bad.csv: no header line naming the columns"},
        {"a,b\n1,2\n1,2,3\n", "bad.csv:3: expected 2 fields, as the header names, but found 3"},
        {"a,b\n\n1\n", "bad.csv:3: expected 2 fields, as the header names, but found 1"},
        {"a,b\n1,2,\n", "bad.csv:2: the line ends in a comma, which makes one field more than the 2 the header names: remove the comma"},
        {"a,b,\n", "bad.csv:1: the header ends in a comma, which names an empty column: remove the comma"},
        {"a,,b\n", "bad.csv:1: column 2 of the header has no name: name it, or remove it"},
        {"a,\"\"\n", "bad.csv:1: the header ends in a comma, which names an empty column: remove the comma"},
        // Quotes: a row's line is its first; a fault within it, the line it is on.
        {"a,b\n\"1\nx,2\n", "bad.csv:2: the quote that opens field 1 is not closed by the end of the file: close it"},
        {"a,b\n1,\"x\n\"y,2\n", "bad.csv:3: field 2 goes on after its closing quote: within quotes, double a quote (\"\")"},
        {"a,b\n1,x\"y\"\n", "bad.csv:2: field 2 holds a quote but does not start with one: put the field in quotes and double the quote (\"\")"},
        {"a,b\n\"1\n2\",3\n4\n", "bad.csv:4: expected 2 fields, as the header names, but found 1"},
        {"a,b\n\"" + std::string(70000, 'x') + "\n", "bad.csv:2: the line is longer than 65536 bytes, which no row of a table here needs; is this the CSV meant?"},
        {"a,b\n\"" + std::string(40000, 'x') + "\n" + std::string(40000, 'x') + "\",1\n",
         "bad.csv:2: the quote that opens field 1 is not closed within 65536 bytes: close it"},
        // UTF-16, as a spreadsheet's "Unicode text" saves it, with its mark or without.
        {"\xFF\xFE" "d\0a\0", "bad.csv:1: the file is UTF-16 text, which is read only as UTF-8 or GBK: save it as UTF-8 (in a spreadsheet, as \"CSV UTF-8\")"},
        {std::string("\0d\0a\0t\0e\n", 9), "bad.csv:1: the file is UTF-16 text, which is read only as UTF-8 or GBK: save it as UTF-8 (in a spreadsheet, as \"CSV UTF-8\")"},
        {"\xFF\xFF,date\n", "bad.csv:1: column 1 of the header is neither UTF-8 nor GBK text: save the CSV as UTF-8"},
    };
    // The cases share one file name, which the expected texts contain; each write replaces the
    // content of the case before.
    for (const Case& c : cases) {
        writeText("bad.csv", c.content);
        EXPECT_EQ(csvError("bad.csv"), c.error) << c.content;
    }
    // The length is given so that the NUL and the line break after it reach the file. Without it
    // the string would stop at the NUL and leave a valid table.
    writeText("bad.csv", std::string("a,b\n1,2\0\n", 9));
    EXPECT_EQ(csvError("bad.csv"), "bad.csv:2: a NUL byte in the line");
}

// The same errors in Chinese: the arguments in their places, a list joined
// with "、", the user's text in Chinese quotes, the file and line as they are.
TEST(CsvTable, ErrorsInChinese) {
    // A named local, so that it lives until the test ends; the messages below are all made while
    // it exists.
    toolstest::InLanguage chinese(Language::Chinese);
    writeText("bad.csv", "a,b\n1,2,\n");
    EXPECT_EQ(csvError("bad.csv"), "bad.csv:2: 这一行以逗号结尾，比表头的 2 列多出一个字段：请删去这个逗号");
    writeText("bad.csv", "a,b\n1,x\"y\"\n");
    EXPECT_EQ(csvError("bad.csv"), "bad.csv:2: 第 2 个字段含有引号，但不是以引号开头：请把整个字段放进引号，并把其中的引号写成两个（\"\"）");
    writeText("bad.csv", "");
    EXPECT_EQ(csvError("bad.csv"), "bad.csv: 没有给出各列名称的表头行");
    writeText("cols.csv", "date,open,price\n");
    EXPECT_EQ(testsupport::errorText([] { readCsv("cols.csv").columnsOf({"date", "open", "close"}); }),
              "cols.csv:1: 不认识的列“price”（可用的列有 date、open、close）");
    // The name is cut to its first 40 bytes and its full length is given, so one absurd header
    // cannot flood the message.
    writeText("cols.csv", "date," + std::string(5000, 'x') + "\n");
    EXPECT_EQ(testsupport::errorText([] { readCsv("cols.csv").columnsOf({"date"}); }),
              "cols.csv:1: 不认识的列“" + std::string(40, 'x') + "...”（5000 字节）（可用的列有 date）");
    EXPECT_EQ(ignoredText({"open", "close"}), "已忽略列 open、close");
}

// Fields as spreadsheets quote them, and the header in the encodings they save.
TEST(CsvTable, ReadsQuotedFieldsAndHeadersInUtf8OrGbk) {
    writeText("quoted.csv", "\"da,te\", \"say \"\"hi\"\"\" ,c\r\n\"2024-01-02\",\"two\r\nlines\",\n\n\"\",x,\" 3 \"\n");
    const CsvTable t = readCsv("quoted.csv");
    EXPECT_EQ(t.header().fields, (std::vector<std::string>{"da,te", "say \"hi\"", "c"}));
    ASSERT_EQ(t.rows.size(), 2u);
    // A line break within quotes is kept as \n even when the file has \r\n. The comma at the end
    // is no error here: the header names three columns, so it gives the third an empty value.
    EXPECT_EQ(t.rows[0].fields, (std::vector<std::string>{"2024-01-02", "two\nlines", ""}));
    EXPECT_EQ(t.rows[1].line, 5);  // the quoted line break counted
    // Blanks within quotes belong to the value and stay, unlike those around an unquoted field.
    EXPECT_EQ(t.rows[1].fields, (std::vector<std::string>{"", "x", " 3 "}));
    // A row over two lines holds at most as many bytes as a line, its line break counted.
    for (const std::size_t more : {std::size_t{0}, std::size_t{1}}) {
        // The sizes add up to the limit exactly: 40001 bytes for the first line, 1 for its line
        // break, 25529 letters y and 5 for the closing quote and the last two fields make 65536.
        // With more at 1 the row is one byte too long.
        const std::string first = "\"" + std::string(40000, 'x'), second = std::string(65536 - 40001 - 1 - 5 + more, 'y') + "\",1,2";
        writeText("long.csv", "a,b,c\n" + first + "\n" + second + "\n");
        EXPECT_EQ(csvError("long.csv"), more ? "long.csv:2: the quote that opens field 1 is not closed within 65536 bytes: close it"
                                             : "no error");
    }
    const std::string date = "\xE6\x97\xA5\xE6\x9C\x9F";  // 日期 in UTF-8
    // The same name as GBK bytes, as UTF-8, and as UTF-8 behind a byte order mark. Callers get
    // UTF-8 in all three cases and can compare names without knowing how the file was saved.
    for (const std::string& header : {std::string("\xC8\xD5\xC6\xDA"), date, "\xEF\xBB\xBF" + date}) {
        writeText("names.csv", header + ",close\n2024-01-02,1\n");
        EXPECT_EQ(readCsv("names.csv").header().fields, (std::vector<std::string>{date, "close"})) << header;
    }
    // An empty cell is an error only in a column read, by its name.
    writeText("cells.csv", "date,word7,note\n2024-01-02,,\n");
    // Reading succeeds although two cells are empty, because the reader cannot know which columns
    // its caller will use.
    const CsvTable cells = readCsv("cells.csv");
    // emptyCell returns the error for the caller to throw. Its column index counts from 0, while
    // the message counts fields from 1, so index 1 is field 2.
    EXPECT_EQ(cells.emptyCell(cells.rows[0], 1).what(),
              std::string("cells.csv:2: no value in column \"word7\" (field 2): give one, or leave the column out"));
}

TEST(CsvTable, ColumnsMustBeKnownAndNamedOnce) {
    writeText("cols.csv", "# x\nword7,date\n");
    // One result for each column of the file, in file order: its index in the list given. word7
    // comes first in the file and is entry 2 of the list, and date is entry 0. A listed column
    // that the file lacks, here time, is no error.
    EXPECT_EQ(readCsv("cols.csv").columnsOf({"date", "time", "word7"}), (std::vector<std::size_t>{2, 0}));
    writeText("cols.csv", "date,price\n");
    EXPECT_EQ(testsupport::errorText([] { readCsv("cols.csv").columnsOf({"date", "time"}); }),
              "cols.csv:1: unknown column \"price\" (the columns are date, time)");
    writeText("cols.csv", "date,date\n");
    EXPECT_EQ(testsupport::errorText([] { readCsv("cols.csv").columnsOf({"date", "time"}); }),
              "cols.csv:1: column \"date\" is named twice");
}

// Each value field by its name; the day, or any offset or width that is no
// value field, is a fault of the caller's and no name.
TEST(StatFields, EachValueFieldHasItsNameAndNothingElseHasOne) {
    namespace field = data::field;
    const struct {
        data::StatField field;
        const char* name;
    } named[] = {{field::orderValue1, "orderValue1"}, {field::orderValue2, "orderValue2"},
                 {field::bigOrder11, "bigOrder11"},   {field::bigOrder12, "bigOrder12"},
                 {field::bigOrder13, "bigOrder13"},   {field::bigOrder21, "bigOrder21"},
                 {field::bigOrder22, "bigOrder22"},   {field::bigOrder23, "bigOrder23"}};
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    for (const auto& c : named) EXPECT_STREQ(fieldName(c.field), c.name);
    // day is a real field of the record but not a value, so it must throw just as the two made-up
    // fields do.
    for (const data::StatField other : {field::day, data::StatField{2, 2}, data::StatField{20, 2}})
        EXPECT_THROW(fieldName(other), std::logic_error) << other.offset;
}

// Rows as the whole file gives them, however the reads cut the bytes: a
// pipe hands over what it has, a line may cross any number of reads.
TEST(CsvReader, GivesTheSameRowsWhereverTheReadsEnd) {
    const std::string text = "\xEF\xBB\xBF# note\r\n\r\n date , word7\r\n2024-01-02,1.5\n   \n#x\n2024-01-03 ,\t2\n" +
                             std::string(65000, '#') + "\n2024-01-04," + std::string(65000, ' ') + "3";
    // Pieces of one byte split the byte order mark and the \r\n pairs between reads; the largest
    // hands over the whole text at once, as a check on the others.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}, std::size_t{1} << 20}) {
        // The constructor reads as far as the header, so header() can be used before the first
        // call of next.
        CsvReader csv("pieces.csv", testsupport::pieceSource(text, piece));
        std::string rows = std::to_string(csv.header().line) + ":" + csv.header().fields[0] + "|" + csv.header().fields[1];
        // next fills the row it is given and returns false at the end. The last line has no line
        // break and must still come out as a row.
        for (CsvRow row; csv.next(row);) rows += " " + std::to_string(row.line) + ":" + row.fields[0] + "|" + row.fields[1];
        EXPECT_EQ(rows, "3:date|word7 4:2024-01-02|1.5 7:2024-01-03|2 9:2024-01-04|3") << "pieces of " << piece;
    }
}

// A line too long for any row stops the read there, with the line named;
// a long field is quoted by its start and its length.
TEST(CsvReader, StopsAtALineLongerThanAnyRow) {
    std::size_t given = 0;
    // A source with no line break and no end: it fills each buffer completely and never returns 0,
    // so a reader without a limit would go on until memory ran out.
    const auto endless = [&](std::uint8_t* buffer, std::size_t size) {
        std::memset(buffer, '7', size);
        given += size;
        return size;
    };
    // Constructing the reader is enough to fail, because the overlong line stands where the header
    // should be.
    EXPECT_EQ(testsupport::errorText([&] { CsvReader("zero.csv", endless); }),
              "zero.csv:1: the line is longer than 65536 bytes, which no row of a table here needs; is this the CSV meant?");
    // Checks that the reader stopped early as well as failing: it may have asked for at most 65536
    // bytes beyond the longest line allowed.
    EXPECT_LE(given, kMaxCsvLineBytes + 65536);

    writeText("cols.csv", "date," + std::string(5000, 'x') + "\n");
    EXPECT_EQ(testsupport::errorText([] { readCsv("cols.csv").columnsOf({"date"}); }),
              "cols.csv:1: unknown column \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (5000 bytes) (the columns are date)");
    // Up to 40 bytes a text is quoted whole; from 41 it is cut and its length added. In the last
    // case byte 40 is the first of a three-byte character, so 39 bytes are shown, and the length
    // given is 39 + 3 + 1 = 43.
    struct Case {
        std::string text, quoted;
    } cases[] = {
        {"", "\"\""},
        {std::string(40, 'a'), "\"" + std::string(40, 'a') + "\""},
        {std::string(41, 'a'), "\"" + std::string(40, 'a') + "...\" (41 bytes)"},
        // Never half a character: the cut moves back to where one starts.
        {std::string(39, 'a') + "\xE6\x97\xA5" + "b", "\"" + std::string(39, 'a') + "...\" (43 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(quotedText(c.text), c.quoted) << c.text;
}

TEST(ToolFiles, AMissingFileIsNamedWithTheReason) {
    // In the system's own words: strerror's, FormatMessage's.
#ifdef _WIN32
    const char* const reason = "File not found";
#else
    const char* const reason = "No such file or directory";
#endif
    EXPECT_EQ(testsupport::errorText([] { readFileBytes("no-such-file.csv"); }), std::string("cannot open no-such-file.csv: ") + reason);
}

// Nothing but the named files in dir: no temporary file left behind.
std::vector<std::string> entries(const fs::path& dir) {
    // The names are sorted because a directory iterator gives them in no set order. Folders are
    // listed along with files.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ToolFiles, AtomicWritesReplaceWholeOrLeaveAllAsItWas) {
    const fs::path dir = "atomic";
    // Files left by an earlier run would show up in the exact listing at the end.
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const std::string target = (dir / "out.bin").string();

    writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3});
    // The new content is longer than the 3 bytes it replaces, and the comparison below is of the
    // whole file, so a remnant of the old bytes would show.
    writeFileAtomically(target, std::string("new content"));
    EXPECT_EQ(readFileBytes(target), (std::vector<std::uint8_t>{'n', 'e', 'w', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
    // Empty content is a valid write: it leaves an empty file in place rather than removing it.
    writeFileAtomically(target, std::vector<std::uint8_t>{});
    EXPECT_TRUE(readFileBytes(target).empty());

    // A directory that does not exist, and a target that is a directory.
    EXPECT_THROW(writeFileAtomically((dir / "none" / "out.bin").string(), std::string("x")), std::runtime_error);
    EXPECT_THROW(writeFileAtomically((dir / "sub").string(), std::string("x")), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    // After both failures the folder holds what it held before them, so a temporary file from a
    // failed write has been cleared away too.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"out.bin", "sub"}));
}

TEST(ToolFiles, AFolderGivenForAFileIsCalledAFolder) {
    // Does nothing if the folder is left from an earlier run.
    fs::create_directories("a folder");
    EXPECT_EQ(pathKind("a folder"), PathKind::Folder);
    EXPECT_EQ(testsupport::errorText([] { readFileBytes("a folder"); }), "a folder is a folder, not a file");
    // Reading and writing give the same message, so the user learns of the mix-up in the path and
    // not some system error of the step that happened to fail.
    EXPECT_EQ(testsupport::errorText([] { writeFileAtomically("a folder", std::string("x")); }),
              "a folder is a folder, not a file");
    EXPECT_TRUE(fs::is_directory("a folder"));
}

// Names that no ANSI code page spells whole: Chinese (GBK), and beyond GBK
// (Hangul, and a character outside the BMP, two UTF-16 units). On Windows
// they reach the system only through the wide-character functions.
TEST(ToolFiles, AnyNameOpensAndListsAsUtf8) {
    const fs::path dir = "names";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string leaf = "\xE6\x88\x91\xE7\x9A\x84 \xE6\x95\xB0\xE6\x8D\xAE";  // 我的 数据
    const std::string folder = joinPath(dir.string(), leaf);
    ensureFolder(folder);
    ensureFolder(folder);  // one made a moment ago, by another run say, is no error
    ASSERT_EQ(pathKind(folder), PathKind::Folder);
    // Kept in ascending byte order, E6, ED, F0, because the sorted listing is compared with this
    // vector as it stands. A name added here has to go in its sorted place.
    const std::vector<std::string> names = {"\xE6\x97\xA5\xE7\xBA\xBF 600519.csv",  // 日线 600519.csv
                                            "\xED\x95\x9C\xEA\xB5\xAD.DAT",         // 한국.DAT
                                            "\xF0\x9F\x93\x88.svg"};                  // U+1F4C8
    for (const std::string& name : names) {
        const std::string path = joinPath(folder, name);
        // Each file's content is its own name, so two names that ended up at one file would show
        // when read back.
        writeFileAtomically(path, name);
        const std::vector<std::uint8_t> back = readFileBytes(path);
        EXPECT_EQ(std::string(back.begin(), back.end()), name);
        EXPECT_EQ(pathKind(path), PathKind::File);
        // The second path leaves the folder through .. and enters it again by name, so the
        // non-ASCII folder name is resolved a second time.
        EXPECT_TRUE(sameFile(path, joinPath(joinPath(joinPath(folder, ".."), leaf), name)));
    }
    std::vector<std::string> listed;
    for (const toolsystem::FolderEntry& e : listDirectory(folder)) listed.push_back(e.name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    const std::string gone = joinPath(folder, names[0]);
    removeFile(gone);
    EXPECT_EQ(pathKind(gone), PathKind::Missing);
}

TEST(ToolFiles, SameFileComparesTheFilesNotTheirSpellings) {
    fs::create_directories("same/sub");
    writeText("same/a.csv", "a");
    // The same content as a.csv on purpose: a comparison of contents would call the two files the
    // same.
    writeText("same/b.csv", "a");
    EXPECT_TRUE(sameFile("same/a.csv", "same/sub/../a.csv"));
    EXPECT_TRUE(sameFile("same/a.csv", "./same/a.csv"));
    EXPECT_FALSE(sameFile("same/a.csv", "same/b.csv"));
    EXPECT_FALSE(sameFile("same/a.csv", "same/none.csv"));
    // Equal spellings are not enough: with no file there, the answer is false, so a caller cannot
    // take true as a statement about paths alone.
    EXPECT_FALSE(sameFile("same/none.csv", "same/none.csv"));
#ifdef _WIN32
    // Windows file names ignore case and take either slash.
    EXPECT_TRUE(sameFile("same/a.csv", "SAME\\A.CSV"));
#endif
}

}  // namespace
