// DATA.dll in a program whose folder name ends in a character that is not
// plain ASCII, or whose path is longer than the old 260-character limit: the
// statistics come from the data tree beside the program, never from the
// parent folder's (a decoy with other figures) or from the root of the drive.
// Run under the ANSI code page that EXPECTED_ACP names.
#include "tests/support/e2e_support.h"

#include <cstdlib>

using namespace testsupport;

namespace {

std::string parentOf(const std::string& dir) { return dir.substr(0, dir.find_last_of('\\')); }

TEST(RunDirectory, IsTheProgramsOwnFolderWhateverItsName) {
    if (const char* acp = std::getenv("EXPECTED_ACP")) {
        ASSERT_EQ(GetACP(), std::strtoul(acp, nullptr, 10));
    }
    if (const char* length = std::getenv("EXPECTED_MIN_PATH_LENGTH")) {
        ASSERT_GE(runDir().size(), std::strtoul(length, nullptr, 10));
    }
    const std::int32_t d = 19500;
    const testsupport::StatRecord own = distinctRecord(d, 1), decoy = distinctRecord(d, 2);
    writeFile(statPath(kSh, "600000"), statBytes({own}));
    const std::string parent = parentOf(runDir());
    makeDirectories(parent + "\\data\\sh\\DAYSTAT");
    writeFile(parent + "\\data\\sh\\DAYSTAT\\600000.DAT", statBytes({decoy}));

    DailyRequest big("600000", {d});
    big.record.setParam(1, 1.0f);
    big.record.setParam(2, 1.0f);
    EXPECT_EQ(bigOrder(big), 0);
    EXPECT_TRUE(slotsAre(big.record, {bigSlot(own, 0)}));
    DailyRequest ord("600000", {d});
    ord.record.setParam(1, 2.0f);
    EXPECT_EQ(order(ord), 0);
    EXPECT_TRUE(slotsAre(ord.record, {orderSlot(own.order2)}));
}

}  // namespace
