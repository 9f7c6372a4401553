// The CSVs users have, read alike by the three readers of records and bars:
// statfile make's, statfile update's and datahost's --bars. Each case runs
// through all three, which share one CSV reader and one matching of columns.
#include "daystat/day_stat_file.h"
#include "tools/common/csv_table.h"
#include "tools/datahost/bar_file.h"
#include "tools/statfile/stat_records.h"
#include "tools/statfile/update_sources.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kPath = "600000.csv";  // a code's name, as update takes one instrument's CSV
const std::string kDate = "\xE6\x97\xA5\xE6\x9C\x9F";     // 日期 in UTF-8
const std::string kGbkDate = "\xC8\xD5\xC6\xDA";          // 日期 in GBK

std::string ignoredOf(const std::vector<std::string>& names) {
    return names.empty() ? "" : toolcommon::ignoredText(names);
}

struct Read {
    std::vector<std::int64_t> times;  // a record's day, or a bar's time in seconds
    std::string left;                 // "columns a, b left out", or ""
};

Read byMake(const toolcommon::ColumnAliases& aliases) {
    toolcommon::CsvReader csv = toolcommon::openCsv(kPath);
    const statfile::MadeStatFile made = statfile::statFileFromCsv(csv, std::nullopt, aliases);
    Read r{{}, ignoredOf(made.ignored)};
    const data::ByteSpan file = data::spanOf(made.bytes);
    for (std::size_t n = 0; n < made.lines.size(); ++n) r.times.push_back(data::recordDay(file, n));
    return r;
}

Read byUpdate(const toolcommon::ColumnAliases& aliases) {
    const statfile::UpdateSources s = statfile::readUpdateSources({kPath}, false, aliases);
    Read r;
    for (const statfile::SourceRecord& rec : s.instruments.at(0).records) r.times.push_back(rec.day);
    // The note names the columns left out: "columns a, b left out in the CSV, ...".
    for (const std::string& note : s.notes) r.left += note.substr(0, note.find(" in the CSV"));
    return r;
}

Read byBars(const toolcommon::ColumnAliases& aliases) {
    const datahost::BarFile f = datahost::readBarFile(kPath, {}, aliases);
    Read r{{}, ignoredOf(f.ignored)};
    for (const hostkit::Bar& b : f.bars) r.times.push_back(b.time);
    return r;
}

TEST(CsvForms, MakeUpdateAndBarsReadTheSameRows) {
    const std::int64_t day = 19724;  // 2024-01-02
    struct Case {
        const char* what;
        std::string text;
        toolcommon::ColumnAliases aliases;
        std::vector<std::int64_t> days;    // what all three read, days from 2024-01-02 on
        std::vector<std::string> ignored;  // the columns all three leave out
        std::string error;                 // after "600000.csv", from all three
    } cases[] = {
        {"every date form", "date\n2024-01-02\n2024/01/03\n2024/1/4\n20240105\n2024-01-06 00:00:00\n2024/1/7 0:00\n", {},
         {0, 1, 2, 3, 4, 5}, {}, ""},
        {"quoted fields, with commas, quotes and line breaks",
         "\"date\",\"note\"\r\n\"2024-01-02\",\"a, \"\"b\"\"\r\nc\"\r\n \"2024/1/3\" ,\"\"\r\n", {}, {0, 1}, {"note"}, ""},
        {"names in any case, other columns left out", "Name,DATE,Open\nPF,2024-01-02,1\n,2024-01-03,\n", {}, {0, 1},
         {"Name", "Open"}, ""},
        {"a GBK header and an alias", kGbkDate + ",close\n20240102,1\n", {{kDate, "date"}}, {0}, {"close"}, ""},
        {"a UTF-8 header after its mark, an alias in another case", "\xEF\xBB\xBF" "Day Of Trade\n2024/1/2\n",
         {{"day of trade", "date"}}, {0}, {}, ""},
        {"the line after a quoted line break", "date,note\n2024-01-02,\"two\nlines\"\n2024-13-01,x\n", {}, {}, {},
         ":4: date must be a day from "},
        {"an empty date", "date,note\n2024-01-02,x\n,y\n", {}, {}, {},
         ":3: no value in column \"date\" (field 1): give one, or leave the column out"},
        {"a trailing comma", "date,note\n2024-01-02,x,\n", {}, {}, {},
         ":2: the line ends in a comma, which makes one field more than the 2 the header names: remove the comma"},
        {"two columns for one field", kDate + ",DATE\n2024-01-02,2024-01-02\n", {{kDate, "date"}}, {}, {},
         ":1: columns \"" + kDate + "\" and \"DATE\" both give date: leave one of them out"},
        {"UTF-16 after its mark", "\xFF\xFE" "d", {}, {}, {},
         ":1: the file is UTF-16 text, which is read only as UTF-8 or GBK: save it as UTF-8 (in a spreadsheet, as \"CSV "
         "UTF-8\")"},
        {"UTF-16 without a mark", std::string("d\0a\0t\0e\0\n\0", 10), {}, {}, {},
         ":1: the file is UTF-16 text, which is read only as UTF-8 or GBK: save it as UTF-8 (in a spreadsheet, as \"CSV "
         "UTF-8\")"},
        {"a header neither UTF-8 nor GBK", "date,\xFF\xFF\n2024-01-02,1\n", {}, {}, {},
         ":1: column 2 of the header is neither UTF-8 nor GBK text: save the CSV as UTF-8"},
    };
    const struct {
        const char* name;
        Read (*read)(const toolcommon::ColumnAliases&);
        bool bars;
    } readers[] = {{"make", byMake, false}, {"update", byUpdate, false}, {"--bars", byBars, true}};
    for (const Case& c : cases) {
        std::ofstream(kPath, std::ios::binary) << c.text;
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(c.what) + ", " + reader.name);
            if (!c.error.empty()) {
                const std::string error = testsupport::errorText([&] { reader.read(c.aliases); });
                EXPECT_EQ(error.substr(0, kPath.size() + c.error.size()), kPath + c.error);
                continue;
            }
            Read r;
            ASSERT_EQ(testsupport::errorText([&] { r = reader.read(c.aliases); }), "no error");
            std::vector<std::int64_t> want;
            for (std::int64_t d : c.days) want.push_back(reader.bars ? (day + d) * 86400 : day + d);
            EXPECT_EQ(r.times, want);
            EXPECT_EQ(r.left, ignoredOf(c.ignored));
        }
    }
}

// A time of day: a bar has one, a record of the statistics is a whole day's.
TEST(CsvForms, ATimeOfDayIsABarsTimeAndNoRecordsDay) {
    std::ofstream(kPath, std::ios::binary) << "date\n2024-01-02 15:00\n2024/1/3 9:30:15\n";
    EXPECT_EQ(byBars({}).times, (std::vector<std::int64_t>{19724 * 86400 + 54000, 19725 * 86400 + 34215}));
    const std::string refused = kPath + ":2: date \"2024-01-02 15:00\" has a time of day, but a record is a whole day's: give "
                                        "the day alone (2024-01-02), one row a day";
    EXPECT_EQ(testsupport::errorText([] { byMake({}); }), refused);
    EXPECT_EQ(testsupport::errorText([] { byUpdate({}); }), refused);
    // The last second a bar's 32-bit time can hold, and the one after it.
    std::ofstream(kPath, std::ios::binary) << "date\n2038-01-19 03:14:07\n";
    EXPECT_EQ(byBars({}).times, (std::vector<std::int64_t>{2147483647}));
    std::ofstream(kPath, std::ios::binary) << "date\n2038-01-19 03:14:08\n";
    EXPECT_NE(testsupport::errorText([] { byBars({}); }).find(":2: date must be a day from 1901-12-14 to 2038-01-19"),
              std::string::npos);
}

}  // namespace
