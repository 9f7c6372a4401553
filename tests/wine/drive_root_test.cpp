// DATA.dll in a program started from the root of a drive: the run directory is
// the drive alone ("X:"), and the data tree lies at "X:\data\...".
#include "tests/support/e2e_support.h"

using namespace testsupport;

namespace {

TEST(DriveRoot, TheDataTreeLiesAtTheRootOfTheDrive) {
    const std::string& dir = runDir();
    // ASSERT ends the test here, before any file is written, so a run directory of another form
    // gets no data tree. "X:" passes: two characters, the second a colon.
    ASSERT_TRUE(dir.size() == 2 && dir[1] == ':') << "run from the root of a drive, not " << dir;
    const std::int32_t d = 19000;
    struct Instrument {
        const char* code;
        bool index;
        const char* market;
        testsupport::StatRecord record;
    };
    // Each record is built with its own second argument, so a lookup that opened another
    // instrument's file would show the wrong figures.
    const Instrument instruments[] = {{"600000", false, kSh, distinctRecord(d, 1)},
                                      {"000001", true, kSh, distinctRecord(d, 2)},
                                      {"000002", false, kSz, distinctRecord(d, 3)},
                                      {"990001", false, kB, distinctRecord(d, 4)}};
    // All four files exist before the first request, so a wrong market choice would find data
    // rather than fail.
    for (const Instrument& i : instruments) {
        const std::string path = statPath(i.market, i.code);
        ASSERT_EQ(path.rfind(dir + "\\data\\", 0), 0u);
        writeFile(path, statBytes({i.record}));
    }
    for (const Instrument& i : instruments) {
        SCOPED_TRACE(i.code);
        DailyRequest big(i.code, {d}, i.index);
        // Parameters (2, 2) are expected to yield value 4 of the record's six, counted from 0.
        big.record.setParam(1, 2.0f);
        big.record.setParam(2, 2.0f);
        EXPECT_EQ(bigOrder(big), 0);
        EXPECT_TRUE(slotsAre(big.record, {bigSlot(i.record, 4)}));
        DailyRequest ord(i.code, {d}, i.index);
        ord.record.setParam(1, 1.0f);
        EXPECT_EQ(order(ord), 0);
        EXPECT_TRUE(slotsAre(ord.record, {orderSlot(i.record.order1)}));
    }
    // This test writes no file for this code, so the call must report -1.
    DailyRequest missing("600001", {d});
    EXPECT_EQ(bigOrder(missing), -1);
}

}  // namespace
