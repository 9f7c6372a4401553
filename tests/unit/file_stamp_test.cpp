/*
 * Checks the file stamp, a count of seconds from 1899-12-30 00:00 in local time. stampOf and
 * clampStamp are tested on plain numbers, while fileStamp is tested on real files in a scratch
 * tree whose write times are set first. The local-time test switches the process's time zone
 * through TZ, and its fixture gives the old setting back afterwards.
 */
#include "daystat/file_stamp.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using data::clampStamp;
using data::FileStamp;
using data::stampOf;

constexpr std::int64_t kDay = 86400;

TEST(StampOf, CalendarDatesAsDaysSince18991230) {
    // Day counts of the date value calendar, from an independent calendar.
    const struct {
        int year, month, day;
        std::int64_t days;
    } dates[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1900, 2, 28, 60},
        {1900, 3, 1, 61},  // 1900 is no leap year
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2000, 3, 1, 36586}, {2011, 5, 6, 40669},
        {1600, 2, 29, -109512}, {1582, 10, 15, -115858}, {100, 1, 1, -657434}, {9999, 12, 31, 2958465},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(::testing::Message() << d.year << '-' << d.month << '-' << d.day);
        EXPECT_EQ(stampOf({d.year, d.month, d.day, 0, 0, 0}), d.days * kDay);
        // The time of day is added forward even where the day count is negative: 1899-12-29
        // 23:59:59 is -86400 + 86399 = -1.
        EXPECT_EQ(stampOf({d.year, d.month, d.day, 23, 59, 59}), d.days * kDay + 86399);
        EXPECT_EQ(stampOf({d.year, d.month, d.day, 12, 34, 56}), d.days * kDay + 12 * 3600 + 34 * 60 + 56);
    }
    EXPECT_EQ(data::kEarliestStamp, stampOf({100, 1, 1, 0, 0, 0}));
    // The latest stamp is the midnight that begins the last day, so clampStamp pulls later times
    // of that same day back to it.
    EXPECT_EQ(data::kLatestStamp, stampOf({9999, 12, 31, 0, 0, 0}));
    // A missing file and one stamped with the earliest date or clamped to it look the same to a
    // caller.
    EXPECT_EQ(data::kMissingStamp, data::kEarliestStamp);
}

TEST(ClampStamp, ToTheDateRange) {
    const FileStamp lo = data::kEarliestStamp, hi = data::kLatestStamp;
    const struct {
        FileStamp in, out;
    } cases[] = {{0, 0}, {lo, lo}, {hi, hi}, {hi + 1, hi}, {hi + 86399, hi}, {lo - 1, lo},
                 {INT64_MIN, lo}, {INT64_MAX, hi}, {lo + 1, lo + 1}, {hi - 1, hi - 1}};
    for (const auto& c : cases) EXPECT_EQ(clampStamp(c.in), c.out) << c.in;
}

class FileStampTest : public ::testing::Test {
protected:
    testsupport::TempTree tree;
    // Joined with a backslash, the form in which fileStamp is handed its paths.
    std::string path(const std::string& relative) const { return tree.hostPath() + "\\" + relative; }
};

TEST_F(FileStampTest, FollowsTheWriteTimeToTheWholeSecond) {
    tree.write("f.DAT", {1, 2, 3});
    const std::int64_t t = 1304665689;  // a May day, far from any daylight-saving change
    tree.setWriteTime("f.DAT", t);
    // The value of s depends on the machine's time zone, so the checks below compare only
    // differences from it. That holds only while the zone's offset stays the same over the three
    // days covered.
    const FileStamp s = data::fileStamp(path("f.DAT").c_str());
    EXPECT_NE(s, data::kMissingStamp);
    tree.setWriteTime("f.DAT", t, 999999999);  // the fraction is dropped
    EXPECT_EQ(data::fileStamp(path("f.DAT").c_str()), s);
    tree.setWriteTime("f.DAT", t + 1);
    EXPECT_EQ(data::fileStamp(path("f.DAT").c_str()), s + 1);
    tree.setWriteTime("f.DAT", t + 3 * kDay + 61);
    EXPECT_EQ(data::fileStamp(path("f.DAT").c_str()), s + 3 * kDay + 61);
}

TEST_F(FileStampTest, NothingFoundIsTheEarliestDate) {
    EXPECT_EQ(data::fileStamp(path("missing.DAT").c_str()), data::kMissingStamp);
    EXPECT_EQ(data::fileStamp(path("no\\such\\dir\\x.DAT").c_str()), data::kMissingStamp);
    tree.makeDirectory("dir");
    EXPECT_NE(data::fileStamp(path("dir").c_str()), data::kMissingStamp);  // a directory is found too
}

#ifndef _WIN32
// The stamp is local time. (Under Wine the zone is the machine's own.)
class LocalTimeStampTest : public FileStampTest {
protected:
    void SetUp() override {
        // The text is copied because a later setenv may invalidate the pointer from getenv. With
        // TZ unset, saved stays empty and TearDown removes the variable instead of setting it to
        // an empty string.
        if (const char* tz = std::getenv("TZ")) saved = tz;
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it last read, so each change of TZ needs a tzset to take
        // effect.
        tzset();
    }
    std::optional<std::string> saved;
};

TEST_F(LocalTimeStampTest, IsTheWriteTimeInTheLocalZone) {
    tree.write("f.DAT", {1});
    tree.setWriteTime("f.DAT", 1304665689);  // 2011-05-06 07:08:09 UTC
    const std::int64_t utc = 40669 * kDay + 7 * 3600 + 8 * 60 + 9;
    const struct {
        // In a POSIX zone string the sign is reversed: "CST-8" is 8 hours ahead of UTC, and
        // "XYZ+10:30" is 37800 s behind. The rule for EST5EDT has daylight time in May, hence -4
        // hours and not -5.
        const char* zone;
        std::int64_t offset;
    } zones[] = {{"UTC0", 0}, {"CST-8", 8 * 3600}, {"EST5EDT,M3.2.0,M11.1.0", -4 * 3600}, {"XYZ+10:30", -37800}};
    for (const auto& z : zones) {
        setenv("TZ", z.zone, 1);
        tzset();
        EXPECT_EQ(data::fileStamp(path("f.DAT").c_str()), utc + z.offset) << z.zone;
    }
    setenv("TZ", "CST-8", 1);
    tzset();
    tree.setWriteTime("f.DAT", 1304665689 + 17 * 3600);  // past local midnight
    // 07:08:09 UTC plus 17 hours is 00:08:09 on day 40670, and 8 hours more give 08:08:09 local
    // time.
    EXPECT_EQ(data::fileStamp(path("f.DAT").c_str()), 40670 * kDay + 8 * 3600 + 8 * 60 + 9);
}
#endif

}  // namespace
