// The inspector's reading of statistics files and its making of them.
#include "tools/common/csv_table.h"
#include "tools/common/plugin_rules.h"
#include "daystat/day_stat_file.h"
#include "tools/statfile/install_rules.h"
#include "tools/common/stat_check.h"
#include "tools/statfile/stat_records.h"
#include "tests/support/error_text.h"
#include "tests/support/piece_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using toolcommon::checkStatFile;
using toolcommon::StatFindings;

// A file of the given record days, cut to size bytes (all of it when size is npos).
std::vector<std::uint8_t> fileOfDays(const std::vector<std::uint16_t>& days, std::size_t size = std::string::npos) {
    // The layout that the tests here build on: a header of 6 bytes, then records of 28, each
    // starting with its day, low byte first. Day 19724 is 0x4D0C and so is written 0C 4D.
    std::vector<std::uint8_t> bytes(6, 0);
    for (std::uint16_t d : days) {
        std::vector<std::uint8_t> record(28, 0xEE);
        record[0] = static_cast<std::uint8_t>(d);
        record[1] = static_cast<std::uint8_t>(d >> 8);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // Cuts anywhere, inside a record too: four records make 6 + 4 * 28 = 118 bytes, and a size of
    // 96 leaves three of them and 6 bytes of the fourth.
    if (size != std::string::npos) bytes.resize(size);
    return bytes;
}

// The tests pass files that are gone once the call's statement ends and read the findings
// afterwards, so findings must hold values and not point into the bytes.
StatFindings check(const std::vector<std::uint8_t>& bytes) { return checkStatFile(data::spanOf(bytes)); }

TEST(CheckStatFile, CountsWholeRecordsAndTheOneCutShort) {
    // A file is too short below 34 bytes, the header and one whole record. A record cut short
    // still counts in records: 33 bytes are the header and 27 bytes of a record, so none is whole,
    // 27 bytes are cut and there is one record.
    struct Case {
        std::size_t size;
        bool tooShort;
        std::uint64_t whole, cut, records;
    } cases[] = {
        {0, true, 0, 0, 0},   {5, true, 0, 0, 0},   {6, true, 0, 0, 0},    {7, true, 0, 1, 1},
        {33, true, 0, 27, 1}, {34, false, 1, 0, 1}, {96, false, 3, 6, 4}, {118, false, 4, 0, 4},
    };
    for (const Case& c : cases) {
        const StatFindings f = check(fileOfDays({10, 11, 12, 13}, c.size));
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.tooShort, c.tooShort) << c.size;
        EXPECT_EQ(f.wholeRecords, c.whole) << c.size;
        EXPECT_EQ(f.cutBytes, c.cut) << c.size;
        EXPECT_EQ(f.recordCount, c.records) << c.size;
        // Being too short and ending in a cut record are separate problems: 7 bytes have both, 6
        // only the first, 96 only the second. The days rise, so disorder adds nothing here.
        EXPECT_EQ(f.problems(), (c.tooShort ? 1u : 0u) + (c.cut ? 1u : 0u)) << c.size;
    }
}

TEST(CheckStatFile, FindsEveryDayThatRepeatsOrFalls) {
    // Records count from 0. Record 2 repeats 12, record 3 falls from 12 to 11 and record 5 repeats
    // 15; record 4 rises from 11 to 15 and is in order.
    const StatFindings f = check(fileOfDays({10, 12, 12, 11, 15, 15, 20}));
    EXPECT_EQ(f.firstDay, 10);
    EXPECT_EQ(f.lastDay, 20);
    ASSERT_EQ(f.disorder.size(), 3u);
    EXPECT_EQ(f.disorder[0].record, 2u);
    EXPECT_EQ(f.disorder[0].day, 12);
    EXPECT_EQ(f.disorder[0].previousDay, 12);
    EXPECT_EQ(f.disorder[1].record, 3u);
    EXPECT_EQ(f.disorder[1].day, 11);
    EXPECT_EQ(f.disorder[1].previousDay, 12);
    EXPECT_EQ(f.disorder[2].record, 5u);
    EXPECT_EQ(f.problems(), 3u);
    // Gaps between days are no disorder. 40000 is past what a signed 16-bit number holds, so a day
    // read as signed would seem to fall here.
    EXPECT_EQ(check(fileOfDays({10, 11, 13, 40000})).problems(), 0u);
}

TEST(CheckStatFile, ACutRecordTakesPartWithTheDayThePluginReads) {
    // Record 2 keeps one byte of its day: the plug-in reads day 0x0B, below 12.
    const StatFindings f = check(fileOfDays({10, 0x010C, 0x020B}, 6 + 28 * 2 + 1));
    // One byte past two whole records. With its high byte missing, the day 0x020B (523) is read as
    // 0x0B (11), which falls below record 1's 0x010C (268); the whole day would have been in
    // order.
    EXPECT_EQ(f.cutBytes, 1u);
    ASSERT_EQ(f.disorder.size(), 1u);
    EXPECT_EQ(f.disorder[0].record, 2u);
    EXPECT_EQ(f.disorder[0].day, 0x0B);
    EXPECT_EQ(f.lastDay, 0x0B);
}

// A file of (day, value) records: value in every byte past the day.
std::vector<std::uint8_t> fileOf(const std::vector<std::pair<std::uint16_t, std::uint8_t>>& records) {
    // The value lets a test change what a record holds without touching its day, which is how a
    // rewritten day differs from a lost one in the JudgeInstall cases.
    std::vector<std::uint8_t> bytes(6, 0);
    for (const auto& [day, value] : records) {
        std::vector<std::uint8_t> record(28, value);
        record[0] = static_cast<std::uint8_t>(day);
        record[1] = static_cast<std::uint8_t>(day >> 8);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Takes a copy, so the file passed in stays whole for later use. The file must not be empty.
std::vector<std::uint8_t> lessLastByte(std::vector<std::uint8_t> file) {
    file.pop_back();
    return file;
}

TEST(CheckStatFile, TellsTextFromAStatisticsFile) {
    const auto text = [](const std::string& t) { return toolcommon::isTextFile(data::spanOf(std::vector<std::uint8_t>(t.begin(), t.end()))); };
    EXPECT_TRUE(text("date,orderValue1\n2024-01-02,5\n"));
    EXPECT_TRUE(text("code,date\r\n600000,2024/1/2\r\n"));
    // The literal is in two parts because the d and a of "date" are hex digits and would be read
    // as more of the \xBF escape.
    EXPECT_TRUE(text("\xEF\xBB\xBF" "date"));           // a BOM, no line yet
    // The length is given because the text holds NUL bytes, and a string made from the bare
    // literal would end at the first of them.
    EXPECT_TRUE(text(std::string("\xFF\xFE" "d\0a\0", 6)));  // UTF-16: NUL bytes, and still text
    EXPECT_TRUE(text("\xC8\xD5\xC6\xDA,\xB4\xFA\xC2\xEB\n"));  // GBK
    EXPECT_FALSE(text("abc"));  // no line: too little to tell, read as the bytes it is
    EXPECT_FALSE(text(""));
    EXPECT_FALSE(toolcommon::isTextFile(data::spanOf(fileOfDays({19724, 19725}))));
    // Printable bytes but one control byte, as a record's day gives.
    EXPECT_FALSE(text("date\n\x0C" "M"));
}

TEST(PluginRules, ReachOfAFileByItsNameAndFolder) {
    using toolcommon::FileReach;
    // The reasons name paths with the separator of the system the test is built for, so the
    // expected texts are put together from it.
    const std::string sep(1, toolsystem::kPathSeparator);
    // The folder takes part in the meaning of a code: 000001 is an index under sh and none under
    // sz. Its letter case does not matter. A file that is not read has index false, even 399001
    // under sh, whose reason says that it would be an index in its right place.
    const struct {
        const char *code, *directory;
        FileReach::Kind kind;
        bool index;
        std::string why;
    } cases[] = {
        {"600000", "sh", FileReach::Read, false, ""},
        {"600000", "SH", FileReach::Read, false, ""},
        {"000001", "sh", FileReach::Read, true, ""},
        {"000001", "sz", FileReach::Read, false, ""},
        {"399001", "sz", FileReach::Read, true, ""},
        {"990001", "B$", FileReach::Read, false, ""},
        {"600006", "sz", FileReach::Misplaced, false, "the code 600006 is read from sh" + sep + "DAYSTAT" + sep + "600006.DAT"},
        {"000007", "sh", FileReach::Misplaced, false, "the code 000007 is read from sz" + sep + "DAYSTAT" + sep + "000007.DAT"},
        {"399001", "sh", FileReach::Misplaced, false,
         "the code 399001 is read from sz" + sep + "DAYSTAT" + sep + "399001.DAT as an index"},
        {"600000", "hk", FileReach::Misplaced, false, "the code 600000 is read from sh" + sep + "DAYSTAT" + sep + "600000.DAT"},
        {"SH600003", "sh", FileReach::Misnamed, false,
         "SH600003.DAT names no code: the file of 600003 is sh" + sep + "DAYSTAT" + sep + "600003.DAT"},
        {"sz000002", "sz", FileReach::Misnamed, false,
         "sz000002.DAT names no code: the file of 000002 is sz" + sep + "DAYSTAT" + sep + "000002.DAT"},
        {"SH", "sh", FileReach::NoMarket, false, "the code SH belongs to no market"},
        {"123456", "sh", FileReach::NoMarket, false, "the code 123456 belongs to no market"},
    };
    for (const auto& c : cases) {
        const FileReach r = toolcommon::reachOfFile(c.code, c.directory);
        EXPECT_EQ(r.kind, c.kind) << c.code << " in " << c.directory;
        EXPECT_EQ(r.index, c.index) << c.code << " in " << c.directory;
        EXPECT_EQ(r.why, c.why) << c.code << " in " << c.directory;
    }
}

TEST(JudgeInstall, RefusesWhatLosesDataAndTakesARewriteOfHistory) {
    const auto old = fileOf({{10, 1}, {11, 1}, {12, 1}});
    // The loss counts fit three kinds: a day of the old file that is missing, fewer records, and a
    // last day earlier than the old one. Without day 12 all three apply; with 11 swapped for 13
    // only the first does; the header alone has no last day to compare and gives two. A cut record
    // still counts as a record and keeps its day, so it is a fault and no loss.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> fresh;
        std::size_t losses, faults;
        std::uint64_t rewritten;
        std::int32_t firstRewritten;
    } cases[] = {
        {"more days after", fileOf({{10, 1}, {11, 1}, {12, 1}, {13, 2}}), 0, 0, 0, 0},
        {"more days before", fileOf({{8, 2}, {10, 1}, {11, 1}, {12, 1}}), 0, 0, 0, 0},
        {"other values", fileOf({{10, 1}, {11, 5}, {12, 6}}), 0, 0, 2, 11},
        {"a day swapped for another", fileOf({{10, 1}, {12, 1}, {13, 1}}), 1, 0, 0, 0},
        {"the last day gone", fileOf({{10, 1}, {11, 1}}), 3, 0, 0, 0},
        {"the first day gone, one added", fileOf({{11, 1}, {12, 1}, {13, 1}}), 1, 0, 0, 0},
        {"the last record cut", lessLastByte(fileOf({{10, 1}, {11, 1}, {12, 1}, {13, 1}})), 0, 1, 0, 0},
        {"the old last record cut", lessLastByte(old), 0, 1, 1, 12},
        {"a day repeated", fileOf({{10, 1}, {11, 1}, {11, 1}, {12, 1}}), 0, 1, 0, 0},
        {"days that fall, the last older", fileOf({{10, 1}, {12, 1}, {11, 1}}), 1, 1, 0, 0},
        {"the header alone", fileOf({}), 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const statfile::InstallJudgement j = statfile::judgeInstall(c.fresh, old);
        EXPECT_EQ(j.losses.size(), c.losses) << c.what;
        EXPECT_EQ(j.faults.size(), c.faults) << c.what;
        // Rewritten days alone refuse nothing: "other values" changes days 11 and 12 and still
        // goes in, with 11 told as the first.
        EXPECT_EQ(j.refused(), c.losses + c.faults > 0) << c.what;
        EXPECT_EQ(j.rewrittenDays, c.rewritten) << c.what;
        // The first rewritten day is compared only where some day was rewritten; in the other rows
        // the 0 just fills the column.
        if (c.rewritten) {
            EXPECT_EQ(j.firstRewrittenDay, c.firstRewritten) << c.what;
        }
    }
    // Over no file, only the new file's faults count.
    EXPECT_FALSE(statfile::judgeInstall(old, std::nullopt).refused());
    // With no old file there is nothing to lose, so the repeated day 10 is the one thing counted.
    EXPECT_EQ(statfile::judgeInstall(fileOf({{10, 1}, {10, 1}}), std::nullopt).faults.size(), 1u);
    // A file in place that repeats a day: the fix with one record fewer loses a record.
    EXPECT_EQ(statfile::judgeInstall(old, fileOf({{10, 1}, {10, 1}, {11, 1}, {12, 1}})).losses.size(), 1u);
}

// The text handed over a few bytes at a time, as a pipe may, so that rows
// cross the ends of what each read gives.
std::vector<std::uint8_t> fromCsv(const std::string& text, const std::optional<std::array<std::uint8_t, 6>>& header = std::nullopt) {
    // The name given here is what every expected message below starts with, followed by the line
    // in the CSV.
    toolcommon::CsvReader csv("records.csv", testsupport::pieceSource(text, 7));
    return statfile::statFileFromCsv(csv, header).bytes;
}

std::string makeError(const std::string& text) {
    // The bytes made are dropped; only the message of the error matters here.
    return testsupport::errorText([&] { fromCsv(text); });
}

TEST(StatFileFromCsv, LaysEveryFieldAtItsOffsetLittleEndian) {
    // The columns stand in another order than the fields in the record, so each value has to find
    // its place by the column's name.
    const auto bytes = fromCsv(
        "bigOrder23,date,orderValue2,orderValue1,bigOrder11,bigOrder12,bigOrder13,bigOrder21,bigOrder22\n"
              "4660,2024-01-02,16777215,197121,1,256,65535,2,3\n",
        std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6});
    // Worked from the row: 197121 is 0x030201 and gives 01 02 03, 4660 is 0x1234 and gives 34 12.
    // The day takes bytes 0 and 1 of the record, the two order values three bytes each, the six
    // big orders two each up to byte 19, and the last 8 bytes stay zero.
    const std::vector<std::uint8_t> expected = {
        1, 2, 3, 4, 5, 6,                    // the header as given
        0x0C, 0x4D,                          // day 19724
        0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF,  // orderValue1 0x030201, orderValue2 0xFFFFFF
        0x01, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0x02, 0x00, 0x03, 0x00, 0x34, 0x12,  // bigOrder11 to bigOrder23
        0, 0, 0, 0, 0, 0, 0, 0};             // never read
    EXPECT_EQ(bytes, expected);
}

TEST(StatFileFromCsv, TakesDayNumbersAndLeavesUnnamedFieldsZero) {
    // 0 and 65535 are the ends of the 16-bit day, and both are taken.
    const auto bytes = fromCsv("day,bigOrder12\n0,7\n65535,1500\n");
    ASSERT_EQ(bytes.size(), 6u + 2 * 28u);
    const data::ByteSpan file = data::spanOf(bytes);
    EXPECT_EQ(data::recordDay(file, 0), 0);
    EXPECT_EQ(data::recordDay(file, 1), 65535);
    EXPECT_EQ(data::readField(data::recordBytes(file, 1), data::field::bigOrder12), 1500);
    for (const auto& f : toolcommon::kValueFields) {
        // Fields are told apart by their offset in the record, so this skips the one field that
        // the CSV named.
        if (f.field.offset != data::field::bigOrder12.offset) {
            EXPECT_EQ(data::readField(data::recordBytes(file, 1), f.field), 0) << f.name;
        }
    }
    // With no header passed in and no header column in the CSV, the six bytes are zero.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6), std::vector<std::uint8_t>(6, 0));
}

TEST(StatFileFromCsv, RefusesEveryValueOutsideItsField) {
    const std::string header = "date,orderValue1,bigOrder12\n";
    struct Case {
        const char* row;
        const char* error;
    } cases[] = {
        {"2024-01-02,16777216,1", "records.csv:2: orderValue1 must be a whole number from 0 to 16777215, not \"16777216\""},
        {"2024-01-02,1,65536", "records.csv:2: bigOrder12 must be a whole number from 0 to 65535, not \"65536\""},
        {"2024-01-02,-1,1", "records.csv:2: orderValue1 must be a whole number from 0 to 16777215, not \"-1\""},
        {"2024-01-02,1.5,1", "records.csv:2: orderValue1 must be a whole number from 0 to 16777215, not \"1.5\""},
        {"1969-12-31,1,1", "records.csv:2: date must be a day from 1970-01-01 to 2149-06-06 written as 2024-01-02, 2024/1/2 or 20240102, not \"1969-12-31\""},
        {"2149-06-07,1,1", "records.csv:2: date must be a day from 1970-01-01 to 2149-06-06 written as 2024-01-02, 2024/1/2 or 20240102, not \"2149-06-07\""},
        {"2024-02-30,1,1", "records.csv:2: date must be a day from 1970-01-01 to 2149-06-06 written as 2024-01-02, 2024/1/2 or 20240102, not \"2024-02-30\""},
    };
    for (const Case& c : cases) EXPECT_EQ(makeError(header + c.row + "\n"), c.error);
    EXPECT_EQ(makeError("day\n65536\n"), "records.csv:2: day must be a whole number from 0 to 65535, not \"65536\"");
    EXPECT_EQ(makeError("orderValue1\n1\n"),
              "records.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"day\" (days since 1970-01-01)");
    EXPECT_EQ(makeError("date,day\n2024-01-02,19724\n"),
              "records.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"day\" (days since 1970-01-01)");
    // Column names are matched without regard to case, and the message quotes the second one as it
    // was written.
    EXPECT_EQ(makeError("date,bigOrder12,BIGORDER12\n"), "records.csv:1: column \"BIGORDER12\" is named twice");
    // Length 27 is fine in a last row. It is the row after it that makes it an error, yet the
    // message names the line of the cut record.
    EXPECT_EQ(makeError("date,length\n2024-01-02,27\n2024-01-03,28\n"),
              "records.csv:2: only the last record can be cut short (length 27)");
    EXPECT_EQ(makeError("date,unread\n2024-01-02,0102\n"),
              "records.csv:2: unread must be 16 hex digits, bytes 20 to 27 of the record, not \"0102\"");
    // Five bytes of header mean that the file ended inside its header, so its row may only say
    // length 0; this row describes a whole record.
    EXPECT_EQ(makeError("date,header\n2024-01-02,0102030405\n"),
              "records.csv:2: a file whose header is cut short holds no record (length 0)");
    // The header belongs to the file but is written in each row, so a later row has to repeat the
    // first one's.
    EXPECT_EQ(makeError("date,header\n2024-01-02,010203040506\n2024-01-03,010203040507\n"),
              "records.csv:3: header differs from the first row's");
}

// A file holds at most one record for each day a 16-bit day can name; a CSV
// that gives more is refused at the row past them, before the rest is read.
TEST(StatFileFromCsv, MakesAtMostTheRecordsAFileCanHold) {
    // 65536 rows for days 0 to 65535, which make 6 + 65536 * 28 = 1835014 bytes, the largest file
    // there can be.
    std::string rows = "day\n";
    for (std::uint32_t d = 0; d < data::kMaxStatRecords; ++d) rows += std::to_string(d) + "\n";
    const std::vector<std::uint8_t> full = fromCsv(rows);
    EXPECT_EQ(full.size(), data::kMaxStatFileSize);
    EXPECT_EQ(data::recordDay(data::spanOf(full), data::kMaxStatRecords - 1), 65535);
    EXPECT_EQ(makeError(rows + "0\n"),
              "records.csv:65538: more than 65536 records, one for each day that the 16-bit day field can name: no "
              "statistics file holds more");
}

// A message quotes the start of a long field, never all of it; memory that
// runs out is named by what it was for.
TEST(StatFileFromCsv, SaysLittleOfALongFieldAndNamesMemoryThatRanOut) {
    // The 60000 digits are quoted as the first 40 and the field's full length.
    EXPECT_EQ(makeError("day\n" + std::string(60000, '9') + "\n"),
              "records.csv:2: day must be a whole number from 0 to 65535, not \"" + std::string(40, '9') +
                  "...\" (60000 bytes)");
    int reads = 0;
    // The source gives the names and two rows on its first read and runs out of memory on the
    // second, so the failure comes with two records already read.
    toolcommon::CsvReader csv("records.csv", [&](std::uint8_t* buffer, std::size_t size) -> std::size_t {
        if (++reads > 1) throw std::bad_alloc();
        const std::string text = "day\n1\n2\n";
        std::memcpy(buffer, text.data(), std::min(size, text.size()));
        return std::min(size, text.size());
    });
    EXPECT_EQ(testsupport::errorText([&] { statfile::statFileFromCsv(csv, std::nullopt); }),
              "out of memory for the records of records.csv, 2 records read");
}

// Whatever a file holds, its CSV makes the same bytes again: headers of any
// content or cut short, records cut anywhere, bytes that nothing reads.
TEST(StatFileCsv, GivesBackEveryFileByteForByte) {
    std::uint32_t x = 12345;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The byte comes
    // from bits 16 to 23, since the low bits of such a generator repeat after a few steps.
    auto next = [&] { return x = x * 1103515245u + 12345u, static_cast<std::uint8_t>(x >> 16); };
    // Sizes around each edge: inside the header, the header alone, half a day (7), one record less
    // a byte, whole and plus a byte (33 to 35), the second record cut just before and at its
    // unread bytes (53, 54), two records less a byte and whole (61, 62), and 300, ten records and
    // 14 bytes.
    for (std::size_t size : {0, 1, 5, 6, 7, 20, 33, 34, 35, 53, 54, 61, 62, 90, 118, 300}) {
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<std::uint8_t> bytes(size);
            for (std::size_t i = 0; i < size; ++i) {
                const bool header = i < 6;
                // Bytes 20 to 27 of a record. The test for i >= 6 has to come first, as i - 6 is
                // unsigned and would wrap around inside the header.
                const bool unread = i >= 6 && (i - 6) % 28 >= 20;
                // 0: all random; 1: zero header; 2: zero unread bytes; 3: both zero.
                const bool zero = (header && variant % 2) || (unread && variant >= 2);
                bytes[i] = zero ? 0 : next();
            }
            const std::string csv = statfile::statFileCsv(bytes);
            ASSERT_EQ(csv.find('#'), std::string::npos);
            std::vector<std::uint8_t> back;
            // Caught here so that the failure shows the size, the variant and the CSV that could
            // not be read back.
            try {
                back = fromCsv(csv);
            } catch (const std::runtime_error& e) {
                FAIL() << size << "/" << variant << ": " << e.what() << "\n" << csv;
            }
            // No header is passed to fromCsv, so a header that is not zero has to come back out of
            // the CSV itself.
            EXPECT_EQ(back, bytes) << size << "/" << variant << "\n" << csv;
        }
    }
    // The extra columns only where needed: a plain file has none.
    const std::vector<std::uint8_t> plain = fromCsv("date,bigOrder12\n2024-01-02,7\n");
    // With a zero header, a whole record and zero unread bytes, none of the columns header, length
    // and unread is written. All the value columns are, in the order of the record, though the CSV
    // it came from named one.
    EXPECT_EQ(statfile::statFileCsv(plain),
              "date,orderValue1,orderValue2,bigOrder11,bigOrder12,bigOrder13,bigOrder21,bigOrder22,bigOrder23\n"
              "2024-01-02,0,0,0,7,0,0,0,0\n");
}

}  // namespace
