// A day's update: its sources read and grouped by file, and each file's
// records merged in and judged as install judges a file.
#include "daystat/day_stat_file.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/update_merge.h"
#include "tools/statfile/update_report.h"
#include "tools/statfile/update_sources.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using statfile::InstrumentUpdate;
using statfile::SourceRecord;

// A short way to write one 28-byte record. Each part of the record is filled with one repeated
// byte, so cases can be written as small numbers.
struct Rec {
    std::uint16_t day;
    std::uint8_t value;       // in bytes 2 to 19, the ones the plug-in reads
    std::uint8_t unread = 0;  // in bytes 20 to 27
};

// The whole record is filled with the value first, and the day and the unread bytes are then
// written over it; the order matters. Day 10 with value 1 and unread 9 gives 10, 0, eighteen bytes
// of 1 and eight of 9.
std::array<std::uint8_t, 28> recordOf(const Rec& r) {
    std::array<std::uint8_t, 28> b;
    b.fill(r.value);
    // The day is stored low byte first: 19724 is 0x4D0C and becomes 0C 4D.
    b[0] = static_cast<std::uint8_t>(r.day);
    b[1] = static_cast<std::uint8_t>(r.day >> 8);
    for (std::size_t k = 20; k < 28; ++k) b[k] = r.unread;
    return b;
}

// Six header bytes, all alike, and then 28 for each record, so n records make 6 + 28n bytes.
// Records go in as listed, neither sorted nor checked, which lets a case build a file whose days
// repeat or fall.
std::vector<std::uint8_t> fileOf(const std::vector<Rec>& records, std::uint8_t header = 0) {
    std::vector<std::uint8_t> bytes(6, header);
    for (const Rec& r : records) {
        const auto b = recordOf(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// An update as the source reader would hand it over, but without a location or a header.
// unreadGiven says whether the sources supplied bytes 20 to 27; recordOf fills those bytes either
// way, so the flag alone tells a real 0 from a missing value.
InstrumentUpdate updateOf(const std::vector<Rec>& records, bool unreadGiven = true) {
    InstrumentUpdate u;
    u.code = "600000";
    for (const Rec& r : records) u.records.push_back(SourceRecord{r.day, recordOf(r), unreadGiven, {0, 0}});
    return u;
}

// Takes the file by value, so the caller's bytes stay whole. less must not be above the size: the
// subtraction is unsigned and would wrap.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file, std::size_t less) {
    file.resize(file.size() - less);
    return file;
}

// The merge is checked as whole bytes as well as by its counts, because the counts alone would not
// show a record in the wrong place or a header lost.
TEST(MergeUpdate, AddsDaysInOrderAndRewritesOnlyOtherValues) {
    struct Case {
        const char* what;
        // An empty optional means that no file is in place. That differs from a file of 6 bytes
        // with no records, whose header has to be kept.
        std::optional<std::vector<std::uint8_t>> old;
        InstrumentUpdate update;
        std::vector<std::uint8_t> merged;
        std::uint64_t added, rewritten;
        // Not the same as both counts being 0: where the days in place repeat or fall, or the last
        // record is cut, the merge changes the file although no day is rewritten.
        bool unchanged;
    } cases[] = {
        {"a day after", fileOf({{10, 1}, {11, 1}}, 7), updateOf({{12, 2}}), fileOf({{10, 1}, {11, 1}, {12, 2}}, 7), 1, 0, false},
        {"days before, between and after", fileOf({{10, 1}, {12, 1}}), updateOf({{8, 2}, {11, 3}, {14, 4}}),
         fileOf({{8, 2}, {10, 1}, {11, 3}, {12, 1}, {14, 4}}), 3, 0, false},
        {"days held with the same values", fileOf({{10, 1}, {11, 1}}), updateOf({{10, 1}, {11, 1}}), fileOf({{10, 1}, {11, 1}}),
         0, 0, true},
        {"a day held with other values", fileOf({{10, 1}, {11, 1}}), updateOf({{11, 5}, {12, 6}}),
         fileOf({{10, 1}, {11, 5}, {12, 6}}), 1, 1, false},
        {"other unread bytes given", fileOf({{10, 1, 9}}), updateOf({{10, 1, 8}}), fileOf({{10, 1, 8}}), 0, 1, false},
        // A CSV without an unread column says nothing of those bytes: the file's stay.
        {"unread bytes not given", fileOf({{10, 1, 9}}), updateOf({{10, 1}, {11, 2}}, false), fileOf({{10, 1, 9}, {11, 2, 0}}),
         1, 0, false},
        {"no file in place", std::nullopt, updateOf({{10, 1}, {11, 2}}), fileOf({{10, 1}, {11, 2}}), 2, 0, false},
        {"a file of its header alone", fileOf({}, 3), updateOf({{10, 1}}), fileOf({{10, 1}}, 3), 1, 0, false},
        {"nothing to add", fileOf({{10, 1}}), updateOf({}), fileOf({{10, 1}}), 0, 0, true},
        // Days put in order; of a repeated day the last record stays, as install counts it.
        {"days in place that repeat and fall", fileOf({{12, 1}, {10, 2}, {10, 3}}), updateOf({{11, 4}}),
         fileOf({{10, 3}, {11, 4}, {12, 1}}), 1, 0, false},
        // A record cut short becomes whole, its missing bytes 0 as the plug-in reads them.
        {"a record in place cut short", cut(fileOf({{10, 1}, {11, 1}}), 10), updateOf({{12, 2}}),
         [] {
             // Cutting 10 bytes leaves record 1 with 18 of its 28. It starts at 6 + 28 = 34, so
             // its missing bytes are at 52 to 61, where the merged file must hold 0 before the new
             // record begins at 62.
             auto f = fileOf({{10, 1}, {11, 1}, {12, 2}});
             std::fill(f.begin() + 6 + 28 + 18, f.begin() + 6 + 56, 0);
             return f;
         }(),
         1, 0, false},
    };
    for (Case& c : cases) {
        const statfile::MergedFile m = statfile::mergeUpdate(c.old, c.update);
        EXPECT_EQ(m.bytes, c.merged) << c.what;
        EXPECT_EQ(m.added, c.added) << c.what;
        EXPECT_EQ(m.rewritten, c.rewritten) << c.what;
        EXPECT_EQ(m.unchanged, c.unchanged) << c.what;
    }
    // A new file takes the sources' header.
    InstrumentUpdate headed = updateOf({{10, 1}});
    // The header is optional in an update, and the updates built above leave it unset.
    headed.header = std::array<std::uint8_t, 6>{5, 5, 5, 5, 5, 5};
    EXPECT_EQ(statfile::mergeUpdate(std::nullopt, headed).bytes, fileOf({{10, 1}}, 5));
    // A file in place keeps its own header even when it holds no record, so the 5s of the sources
    // are not used.
    EXPECT_EQ(statfile::mergeUpdate(fileOf({}, 3), headed).bytes, fileOf({{10, 1}}, 3));
}

TEST(JudgeUpdate, RefusesAMergeIntoAnUnsoundFileOrFromAFaultySource) {
    struct Case {
        const char* what;
        std::optional<std::vector<std::uint8_t>> old;
        std::vector<std::string> sourceFaults;
        // How many messages of each kind are expected. A loss is a drop in the number of records;
        // a fault is something unsound in the file in place or in a source.
        std::size_t losses, faults;
        // Day 11 is given with value 2, so it counts as rewritten wherever the file holds it with
        // value 1. The two cases without that day expect 0.
        std::uint64_t rewritten;
    } cases[] = {
        {"a sound file", fileOf({{10, 1}, {11, 1}}), {}, 0, 0, 1},
        {"no file", std::nullopt, {}, 0, 0, 0},
        {"a file of its header alone", fileOf({}), {}, 0, 0, 0},
        // As many records as before: only its fault refuses it.
        {"a file that repeats a day", fileOf({{10, 1}, {10, 1}, {11, 1}}), {}, 0, 1, 1},
        {"a file that repeats a day, with no day to add", fileOf({{10, 1}, {10, 1}, {10, 1}, {11, 1}}), {}, 1, 1, 1},
        {"a file whose days fall", fileOf({{11, 1}, {10, 1}}), {}, 0, 1, 1},
        {"a file whose last record is cut", cut(fileOf({{10, 1}, {11, 1}}), 3), {}, 0, 1, 1},
        {"a source's fault", fileOf({{10, 1}, {11, 1}}), {"new.csv:3: record cut short"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // All cases take the same two days. With days 10 and 11 in place the merge gives 10, 11
        // and 12, three records. A file that held day 10 three times had four, and so loses one;
        // one that held it twice had three, and loses none.
        InstrumentUpdate u = updateOf({{11, 2}, {12, 2}});
        u.faults = c.sourceFaults;
        const statfile::MergedFile m = statfile::mergeUpdate(c.old, u);
        // The judgement needs the merged bytes and the old file together, so the merge has to come
        // first. The update is passed again because it carries the faults of the sources.
        const statfile::InstallJudgement j = statfile::judgeUpdate(m.bytes, c.old, u);
        EXPECT_EQ(j.losses.size(), c.losses) << c.what;
        EXPECT_EQ(j.faults.size(), c.faults) << c.what;
        EXPECT_EQ(j.rewrittenDays, c.rewritten) << c.what;
    }
    // Three bytes off the end leave record 1 with 25 of its 28; records are counted from 0.
    const auto old = cut(fileOf({{10, 1}, {11, 1}}), 3);
    const InstrumentUpdate u = updateOf({{12, 2}});
    // The merge has already filled the cut record with zeros, so its result looks sound. The fault
    // must come from the old bytes, or the filled-in values would pass without a word.
    EXPECT_EQ(statfile::judgeUpdate(statfile::mergeUpdate(old, u).bytes, old, u).faults,
              std::vector<std::string>{"the file in place has record 1 cut short (25 of its 28 bytes)"});
}

// The sources of each case are written in a folder of their own.
class ReadUpdateSources : public ::testing::Test {
protected:
    // The folder is named after the running test, so tests do not read each other's sources. It is
    // created before it is listed, and emptied because files from an earlier run would be taken as
    // sources. Entries are removed as files, so a test should put no folder in it.
    void SetUp() override {
        dir_ = std::string("update-sources-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        toolcommon::ensureFolder(dir_);
        for (const auto& e : toolcommon::listDirectory(dir_)) toolcommon::removeFile(toolcommon::joinPath(dir_, e.name));
    }
    // Writes a source and returns its path, which the expected messages contain. Binary mode keeps
    // line ends and record bytes as given, and the file is closed before the path is returned.
    std::string put(const std::string& name, const std::string& text) {
        const std::string path = toolcommon::joinPath(dir_, name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // Built from a range, so that NUL bytes within a record are kept.
        return put(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string dir_;
};

// In the order the update holds them, so a comparison checks the sorting by day as well as the
// days.
std::vector<std::int32_t> daysOf(const InstrumentUpdate& u) {
    std::vector<std::int32_t> days;
    for (const SourceRecord& r : u.records) days.push_back(r.day);
    return days;
}

TEST_F(ReadUpdateSources, GroupsEveryKindOfSourceByTheFileItGoesInto) {
    // 2024-01-02 is day 19724.
    const std::string market = put("market.csv",
                                   "Code,date,bigOrder12,index\n"
                                   "600000,2024-01-03,3,0\n"
                                   "000001,2024-01-02,1,1\n"
                                   "1A0001,2024-01-03,2,1\n"
                                   "000001,2024-01-02,4,0\n"
                                   "600000,2024-01-02,3,0\n");
    // No code column: the code comes from the file's name, and this day joins the two that the
    // market file gives for 600000.
    put("600000.csv", "date,bigOrder12\n2024-01-04,5\n");
    put("399001.DAT", fileOf({{19724, 6, 7}}, 9));
    put("notes.txt", "not a source");
    // The file lies in dir_ as well, so the call below reaches it twice, by its folder and by its
    // own path. Its day is still expected once. The column day takes the number itself, where date
    // takes a written date.
    const std::string single = put("000002.csv", "day,bigOrder12\n19726,1\n");
    const auto s = statfile::readUpdateSources({dir_, single}, false);
    struct Want {
        std::string path;
        std::vector<std::int32_t> days;
    } want[] = {
        {"sh/DAYSTAT/000001.DAT", {19724, 19725}},  // the index 000001 and 1A0001, one file
        {"sh/DAYSTAT/600000.DAT", {19724, 19725, 19726}},
        {"sz/DAYSTAT/000001.DAT", {19724}},
        {"sz/DAYSTAT/000002.DAT", {19726}},
    };
    // One more than the table lists: the instrument without a market has no path and comes last,
    // after the others in the order of their paths.
    ASSERT_EQ(s.instruments.size(), std::size(want) + 1);
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const InstrumentUpdate& u = s.instruments[i];
        // The path is read through this optional in the next line, so a missing location has to
        // end the test here.
        ASSERT_TRUE(u.location) << want[i].path;
        EXPECT_EQ(u.location->relativePath('/'), want[i].path);
        EXPECT_EQ(daysOf(u), want[i].days) << want[i].path;
        EXPECT_TRUE(u.refusal.empty() && u.faults.empty()) << want[i].path << ": " << u.refusal;
        // The CSV files have no column for the unread bytes, and a later merge must therefore
        // leave those of the file in place alone.
        for (const SourceRecord& r : u.records) EXPECT_FALSE(r.unreadGiven) << want[i].path;
    }
    // The stock 399001 has no market: only --index would make the plug-in read it.
    const InstrumentUpdate& none = s.instruments.back();
    // A code without a market does not make the read throw. The instrument is returned with a
    // refusal, and the others can still be updated.
    EXPECT_FALSE(none.location);
    EXPECT_EQ(none.refusal, "the code \"399001\" belongs to no market (the index 399001 is read from sz" +
                                std::string(1, toolsystem::kPathSeparator) + "DAYSTAT" + toolsystem::kPathSeparator +
                                "399001.DAT: add --index): the plug-in would never read it");
    // A folder may hold other files, so a stranger in it gives a note and no error.
    EXPECT_EQ(s.notes, std::vector<std::string>{dir_ + ": 1 entry skipped, neither a CSV file nor CODE.DAT: notes.txt"});
    EXPECT_EQ(s.originText(s.instruments[1].records[0].origin), market + ":6");

    // With --index, sources without an index column are indices; a statistics
    // file's bytes come whole, header and unread bytes too.
    const auto indexed = statfile::readUpdateSources({toolcommon::joinPath(dir_, "399001.DAT")}, true);
    ASSERT_EQ(indexed.instruments.size(), 1u);
    const InstrumentUpdate& u = indexed.instruments[0];
    EXPECT_EQ(u.location->relativePath('/'), "sz/DAYSTAT/399001.DAT");
    ASSERT_EQ(u.records.size(), 1u);
    // The statistics file already holds a record in its final form, so all 28 bytes must pass
    // through unchanged.
    EXPECT_EQ(u.records[0].bytes, recordOf({19724, 6, 7}));
    EXPECT_TRUE(u.records[0].unreadGiven);
    EXPECT_EQ(u.header, (std::array<std::uint8_t, 6>{9, 9, 9, 9, 9, 9}));
}

TEST_F(ReadUpdateSources, RefusesAFileWhoseSourcesDisagreeAndNamesWhatIsCut) {
    // Read first, before the statistics files: its name sorts before theirs.
    put("000-day.csv", "code,date,bigOrder12\n600000,2024-01-02,1\n600000,2024-01-03,2\n600001,2024-01-02,1\n");
    // Day 19725 is 2024-01-03, which the CSV gives as well with bigOrder12 at 2. The bytes of 9
    // here disagree with it, while 2024-01-02 is in the CSV alone and cannot conflict.
    put("600000.DAT", fileOf({{19725, 9}}));
    // The same values, the file's unread bytes beside a CSV's none: they agree, and the bytes given stay.
    put("600001.DAT", [] {
        // All values are 0 except the low byte of bigOrder12, at offset 10 behind the 6 header
        // bytes. The CSV row sets that column to 1 and names no other value, so the two records
        // agree in bytes 2 to 19.
        auto f = fileOf({{19724, 0, 5}});
        f[6 + 10] = 1;  // bigOrder12
        return f;
    }());
    // The length column says how many bytes of the record exist. The second row has 12 of 28 and
    // is the last, where a cut is allowed.
    put("600002.csv", "date,bigOrder12,length\n2024-01-02,1,28\n2024-01-03,2,12\n");
    const auto s = statfile::readUpdateSources({dir_}, false);
    ASSERT_EQ(s.instruments.size(), 3u);
    const std::string a = toolcommon::joinPath(dir_, "000-day.csv"), dat = toolcommon::joinPath(dir_, "600000.DAT");
    // The place in a source is given in its own terms: a line for a CSV, counted from 1, and a
    // record for a statistics file, counted from 0.
    EXPECT_EQ(s.instruments[0].refusal,
              "the sources give other values for 1 day, 2024-01-03 (" + a + ":3 and " + dat + " record 0): keep one of them");
    EXPECT_TRUE(s.instruments[1].refusal.empty()) << s.instruments[1].refusal;
    // Two sources that agree leave one record for the day, not two.
    ASSERT_EQ(s.instruments[1].records.size(), 1u);
    EXPECT_TRUE(s.instruments[1].records[0].unreadGiven);
    EXPECT_EQ(s.instruments[1].records[0].bytes[20], 5);
    EXPECT_TRUE(s.instruments[2].refusal.empty());
    // A cut record is a fault and not a refusal: the record is still taken, and the fault goes on
    // to the judgement of the merged file.
    EXPECT_EQ(s.instruments[2].faults, std::vector<std::string>{toolcommon::joinPath(dir_, "600002.csv") +
                                                                ":3: record cut short (12 of its 28 bytes; the plug-in "
                                                                "reads the missing ones as 0)"});
}

// A market's CSV is read a row at a time, its rows of many instruments in any
// order: what one file may hold is judged for each instrument's rows alone.
TEST_F(ReadUpdateSources, EachInstrumentsRowsAreAFileOfTheirOwn) {
    const std::string market = put("market.csv",
                                   "code,index,date,bigOrder12,length,header\n"
                                   "600000,0,2024-01-02,1,12,010203040506\n"
                                   "000001,1,2024-01-02,1,28,0a0b0c0d0e0f\n"
                                   "000001,1,2024-01-03,1,28,0a0b0c0d0e0f\n"
                                   "000001,0,2024-01-03,1,28,0a0b0c0d0e0f\n");
    const auto s = statfile::readUpdateSources({market}, false);
    ASSERT_EQ(s.instruments.size(), 3u);
    // Ordered by path: sh before sz, and 000001 before 600000 within sh. The local cut hides the
    // function of that name in this test.
    const InstrumentUpdate &index = s.instruments[0], &cut = s.instruments[1], &stock = s.instruments[2];
    EXPECT_EQ(index.location->relativePath('/'), "sh/DAYSTAT/000001.DAT");
    EXPECT_EQ(daysOf(index), (std::vector<std::int32_t>{19724, 19725}));
    EXPECT_TRUE(index.faults.empty());
    // Two hex digits make one byte, so 0a to 0f are 10 to 15.
    EXPECT_EQ(index.header, (std::array<std::uint8_t, 6>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(s.originText(index.records[1].origin), market + ":4");
    EXPECT_EQ(cut.faults,
              std::vector<std::string>{market + ":2: record cut short (12 of its 28 bytes; the plug-in reads the missing ones as 0)"});
    EXPECT_EQ(cut.header, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(stock.location->relativePath('/'), "sz/DAYSTAT/000001.DAT");
    EXPECT_EQ(daysOf(stock), (std::vector<std::int32_t>{19725}));
    // A row of 600000 after its record cut short: the cut row is named.
    put("market.csv", "code,date,bigOrder12,length\n600000,2024-01-02,1,12\n600001,2024-01-02,1,28\n600000,2024-01-03,1,28\n");
    EXPECT_EQ(testsupport::errorText([&] { statfile::readUpdateSources({market}, false); }),
              market + ":2: only the last record can be cut short (length 12)");
}

TEST_F(ReadUpdateSources, ErrorsNameTheFileAndTheFix) {
    struct Case {
        const char* name;
        const char* text;
        std::string error;  // after the path
    } cases[] = {
        {"day.csv", "date,bigOrder12\n2024-01-02,1\n",
         ":1: no code column, and the name is not CODE.csv: add a code column, or name a file of one instrument's records "
         "after its code (600000.csv)"},
        {"day.csv", "code,date,index\n600000,2024-01-02,yes\n", ":2: index must be 1 for an index or 0 for a stock, not \"yes\""},
        {"day.csv", "code,date\n600000.SH,2024-01-02\n",
         ":2: code must be letters and digits, as the plug-in names a file (600000), not \"600000.SH\""},
        {"day.csv", "code,date,bigOrder12\n600000,2024-01-02,\n",
         ":2: no value in column \"bigOrder12\" (field 3): give one, or leave the column out"},
        {"day.csv", "code,date\n600000,2024-13-01\n",
         ":2: date must be a day from 1970-01-01 to 2149-06-06 written as 2024-01-02, 2024/1/2 or 20240102, not \"2024-13-01\""},
        {"600000 (1).DAT", "", ": name it CODE.DAT, as the plug-in names the file of a code (600000.DAT)"},
    };
    // The file is removed after its case. Otherwise the folder read at the end would still hold a
    // source, and the error for a folder without any could not arise.
    for (const Case& c : cases) {
        const std::string path = put(c.name, c.text);
        EXPECT_EQ(testsupport::errorText([&] { statfile::readUpdateSources({path}, false); }), path + c.error) << c.text;
        toolcommon::removeFile(path);
    }
    put("notes.txt", "");
    // A skipped entry is a mere note while the folder holds some source; with none at all the read
    // fails, since an empty update would look like success.
    EXPECT_EQ(testsupport::errorText([&] { statfile::readUpdateSources({dir_}, false); }),
              dir_ + " holds no CSV file and no CODE.DAT: give the folder of the day's files");
}

}  // namespace

namespace {

using statfile::FileOutcome;

// An outcome with the fields its line is made from. The content text fits a file of two records, 6
// + 2 * 28 = 62 bytes, and is given as text because the report prints it as it stands.
FileOutcome outcome(FileOutcome::State state, std::uint64_t added = 0) {
    FileOutcome o;
    o.state = state;
    o.target = "data/sh/DAYSTAT/600000.DAT";
    o.added = added;
    o.content = "62 bytes (2 records, 2024-01-02 to 2024-01-03)";
    return o;
}

TEST(UpdateReport, ALineForEachFileAndOneForTheTree) {
    const std::string t = "data/sh/DAYSTAT/600000.DAT: ";
    // Two days added and one rewritten: both counts belong in the one line. Day 19725 must appear
    // there as 2024-01-03.
    FileOutcome rewrite = outcome(FileOutcome::State::Updated, 2);
    rewrite.judgement.rewrittenDays = 1;
    rewrite.judgement.firstRewrittenDay = 19725;
    rewrite.kept = "statfile-replaced/20240104-170000/sh/DAYSTAT/600000.DAT";
    FileOutcome forced = outcome(FileOutcome::State::Updated);
    // No day is added or rewritten here, so the line has to name the one change left, the order of
    // the days, and the fault that was overridden.
    forced.judgement.faults = {"the file in place has days that repeat or fall, from record 1 (2024-01-02 after 2024-01-03)"};
    // A refused file counts no day, though its merge was made.
    FileOutcome refused = outcome(FileOutcome::State::Refused, 1);
    refused.refusal = "not updated: the code \"1\" belongs to no market";
    struct Case {
        FileOutcome o;
        // False for the quiet results, days added, a new file or no change; true where the user
        // should look: history rewritten, a fault overridden or a file refused.
        bool worthALine;
        std::string line;
    } cases[] = {
        {outcome(FileOutcome::State::Updated, 1), false, t + "1 day added; now 62 bytes (2 records, 2024-01-02 to 2024-01-03)"},
        {outcome(FileOutcome::State::New, 2), false, t + "new, 62 bytes (2 records, 2024-01-02 to 2024-01-03)"},
        {outcome(FileOutcome::State::Unchanged), false, t + "holds these days already; left as it was"},
        {rewrite, true,
         t + "2 days added; a rewrite of history: other values for 1 day (2024-01-03); now 62 bytes (2 records, 2024-01-02 "
             "to 2024-01-03)\n  the file it replaced is kept as statfile-replaced/20240104-170000/sh/DAYSTAT/600000.DAT"},
        {forced, true,
         t + "its days put in order; now 62 bytes (2 records, 2024-01-02 to 2024-01-03); updated by --force over: the file "
             "in place has days that repeat or fall, from record 1 (2024-01-02 after 2024-01-03)"},
        {refused, true, t + "not updated: the code \"1\" belongs to no market"},
    };
    statfile::UpdateTally tally;
    // The tally takes the same outcomes in turn. Days added are 1 + 2 + 2 = 5: the day of the
    // refused file is left out, because nothing was written for it. The forced file counts among
    // the 3 updated.
    for (const Case& c : cases) {
        EXPECT_EQ(c.o.worthALine(), c.worthALine) << c.line;
        EXPECT_EQ(c.o.line(), c.line);
        tally.count(c.o);
    }
    EXPECT_EQ(tally.summary(), "6 files: 3 updated, 1 new, 1 unchanged, 1 refused; 5 days added, 1 rewritten");

    statfile::UpdateTally again;
    again.count(outcome(FileOutcome::State::Unchanged));
    // With all files unchanged the summary adds that nothing was written, so a second run of the
    // same update does not look like a failure.
    EXPECT_EQ(again.summary(), "1 file: 0 updated, 0 new, 1 unchanged, 0 refused; 0 days added, 0 rewritten; the tree "
                               "holds every day of the update already, nothing written");
    // One refusal takes that closing sentence away: the tree may lack the refused file's days, so
    // it can no longer be said to hold them all.
    again.count(refused);
    EXPECT_EQ(again.summary(), "2 files: 0 updated, 0 new, 1 unchanged, 1 refused; 0 days added, 0 rewritten");
}

TEST(UpdateReport, ARefusalSaysWhatAnUpdateWouldDo) {
    // One loss and one fault together, to fix the order in which they are told, losses first, and
    // the marks between them.
    statfile::InstallJudgement j;
    j.losses = {"1 record fewer than the 3 in place"};
    j.faults = {"the file in place has record 2 cut short (5 of its 28 bytes)"};
    EXPECT_EQ(statfile::refusedChangeText(j, "T", statfile::Change::Update),
              "not updated: T would lose data: 1 record fewer than the 3 in place; faults: the file in place has record 2 "
              "cut short (5 of its 28 bytes); T is left as it was (--force updates it all the same and keeps a copy of "
              "the file it replaces)");
    // Without the third argument the text is that of an install: other verbs, and the faults are
    // credited to statfile check. What was lost and found reads the same in both.
    EXPECT_EQ(statfile::refusedChangeText(j, "T"),
              "not installed: T would lose data: 1 record fewer than the 3 in place; statfile check finds faults in it: "
              "the file in place has record 2 cut short (5 of its 28 bytes); T is left as it was (--force installs it all "
              "the same and keeps a copy of the file it replaces)");
}

}  // namespace
