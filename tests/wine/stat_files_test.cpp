// BIGORDER and ORDER with real statistics files in the data tree below this
// program's directory: which file an instrument reads, which files and codes
// are refused, and what a file of each size and shape yields, slot by slot.
#include "tests/support/e2e_support.h"

#include <optional>

using namespace testsupport;

namespace {

constexpr std::int32_t D = 19000;  // 2022-01-08
const char* const kMarkets[] = {kSh, kSz, kB};

// Parameters (1, 1) choose bigOrder11, ORDER's 2 chooses orderValue2.
std::int32_t bigOrder11(DailyRequest& q) {
    q.record.setParam(1, 1.0f);
    q.record.setParam(2, 1.0f);
    return bigOrder(q);
}
std::int32_t orderValue2(DailyRequest& q) {
    q.record.setParam(1, 2.0f);
    return order(q);
}

struct MarketCase {
    const char* code;
    std::uint32_t indexFlag;
    const char* market;
    const char* fileCode;
};

TEST(StatFiles, EachInstrumentReadsTheFileOfItsMarketOnly) {
    const MarketCase cases[] = {
        {"600000", 0, kSh, "600000"}, {"601988", 0, kSh, "601988"}, {"000002", 0, kSz, "000002"},
        {"300750", 0, kSz, "300750"}, {"0", 0, kSz, "0"},            {"990001", 0, kB, "990001"},
        {"000001", 0, kSz, "000001"}, {"000001", 1, kSh, "000001"}, {"1A0001", 1, kSh, "000001"},
        {"000001", 2, kSh, "000001"}, {"900001", 1, kB, "900001"},  {"9", 1, kB, "9"},
        {"399001", 1, kSz, "399001"}, {"990002", 0xFFFFFFFF, kB, "990002"},
    };
    std::uint32_t seed = 0;
    for (const MarketCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " flag " << c.indexFlag);
        // The same file code in every market directory, each with numbers of its own.
        std::vector<testsupport::StatRecord> wanted;
        for (const char* market : kMarkets) {
            std::vector<testsupport::StatRecord> records = {distinctRecord(D, ++seed), distinctRecord(D + 1, ++seed)};
            writeFile(statPath(market, c.fileCode), statBytes(records));
            if (market == c.market) wanted = records;
        }
        DailyRequest big(c.code, {D, D + 1, D + 2}, c.indexFlag != 0);
        big.record.indexFlag = c.indexFlag;
        EXPECT_EQ(bigOrder11(big), 0);
        EXPECT_TRUE(slotsAre(big.record, {bigSlot(wanted[0], 0), bigSlot(wanted[1], 0), U}));
        DailyRequest ord(c.code, {D - 1, D, D + 1}, c.indexFlag != 0);
        ord.record.indexFlag = c.indexFlag;
        EXPECT_EQ(orderValue2(ord), 0);
        EXPECT_TRUE(slotsAre(ord.record, {Z, orderSlot(wanted[0].order2), orderSlot(wanted[1].order2)}));
    }
}

struct RefusedCode {
    std::optional<std::string> code;
    bool index;
    // Where a file lies that a wrong resolution of the code would read.
    std::vector<std::pair<const char*, std::string>> decoys;
};

TEST(StatFiles, CodesOfNoMarketAreRefused) {
    const RefusedCode cases[] = {
        {"399001", false, {{kSz, "399001"}}},
        {"399005", false, {{kSz, "399005"}}},
        {"399005", true, {{kSz, "399005"}}},
        {"200001", false, {{kSz, "200001"}, {kSh, "200001"}}},
        {"900001", false, {{kB, "900001"}}},
        {"1A0001", false, {{kSh, "000001"}, {kSh, "1A0001"}}},
        {"1a0001", true, {{kSh, "000001"}, {kSh, "1a0001"}}},
        {"000002", true, {{kSh, "000002"}, {kSz, "000002"}}},
        {"600000", true, {{kSh, "600000"}}},
        {"6", false, {{kSh, "6"}}},
        {" 600000", false, {{kSh, " 600000"}}},
        {"", false, {{kSh, ""}, {kSz, ""}}},
        {"", true, {{kSh, ""}}},
        {std::nullopt, false, {}},
        {std::nullopt, true, {}},
    };
    for (const RefusedCode& c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.code.value_or("(null)") << "' index " << c.index);
        for (const auto& [market, fileCode] : c.decoys)
            writeFile(statPath(market, fileCode), statBytes({distinctRecord(D, 77)}));
        DailyRequest big("", {D, D}, c.index);
        big.record.code = c.code;
        EXPECT_EQ(bigOrder11(big), -1);
        EXPECT_TRUE(slotsAre(big.record, {U, U}));
        DailyRequest ord("", {D, D}, c.index);
        ord.record.code = c.code;
        EXPECT_EQ(orderValue2(ord), -1);
        EXPECT_TRUE(slotsAre(ord.record, {U, U}));
    }
}

TEST(StatFiles, FilesOfEverySizeAndShape) {
    const testsupport::StatRecord r0 = distinctRecord(D, 1), r1 = distinctRecord(D + 1, 2), r2 = distinctRecord(D + 2, 3),
                     r3 = distinctRecord(D + 3, 4);
    const Bytes four = statBytes({r0, r1, r2, r3});
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(n);
        return b;
    };
    struct Shape {
        const char* name;
        std::optional<Bytes> bytes;  // nullopt: no file
        std::int32_t expected;
        Slots big11, order2;  // over bars on days D to D + 4
    };
    const Shape shapes[] = {
        {"missing", std::nullopt, -1, {U, U, U, U, U}, {U, U, U, U, U}},
        {"empty", Bytes{}, -1, {U, U, U, U, U}, {U, U, U, U, U}},
        {"header only", cut(four, 6), -1, {U, U, U, U, U}, {U, U, U, U, U}},
        {"33 bytes", cut(four, 33), -1, {U, U, U, U, U}, {U, U, U, U, U}},
        {"34 bytes", cut(four, 34), 0, {bigSlot(r0, 0), U, U, U, U}, {orderSlot(r0.order2), U, U, U, U}},
        {"four records", four, 0,
         {bigSlot(r0, 0), bigSlot(r1, 0), bigSlot(r2, 0), bigSlot(r3, 0), U},
         {orderSlot(r0.order2), orderSlot(r1.order2), orderSlot(r2.order2), orderSlot(r3.order2), U}},
        // 96 bytes: record 3 keeps its day, orderValue1 and the first byte of orderValue2.
        {"last record cut after 6 bytes", cut(four, 96), 0,
         {bigSlot(r0, 0), bigSlot(r1, 0), bigSlot(r2, 0), Z, U},
         {orderSlot(r0.order2), orderSlot(r1.order2), orderSlot(r2.order2), orderSlot(r3.order2 & 0xFF), U}},
        // bigOrder11's first byte is the last byte of the file.
        {"last record cut after 9 bytes", cut(four, 6 + 28 * 3 + 9), 0,
         {bigSlot(r0, 0), bigSlot(r1, 0), bigSlot(r2, 0), thousandthBits(r3.big[0] & 0xFF), U},
         {orderSlot(r0.order2), orderSlot(r1.order2), orderSlot(r2.order2), orderSlot(r3.order2), U}},
        // Only the day of record 3 remains: it pairs, and every field reads 0.
        {"last record cut after 2 bytes", cut(four, 6 + 28 * 3 + 2), 0,
         {bigSlot(r0, 0), bigSlot(r1, 0), bigSlot(r2, 0), Z, U},
         {orderSlot(r0.order2), orderSlot(r1.order2), orderSlot(r2.order2), Z, U}},
    };
    int n = 0;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::string code = "6002" + std::to_string(10 + n++);
        if (s.bytes) writeFile(statPath(kSh, code), *s.bytes);
        DailyRequest big(code, {D, D + 1, D + 2, D + 3, D + 4});
        EXPECT_EQ(bigOrder11(big), s.expected);
        EXPECT_TRUE(slotsAre(big.record, s.big11));
        DailyRequest ord(code, {D, D + 1, D + 2, D + 3, D + 4});
        EXPECT_EQ(orderValue2(ord), s.expected);
        EXPECT_TRUE(slotsAre(ord.record, s.order2));
    }
}

TEST(StatFiles, ADirectoryNamedLikeTheFileIsRefused) {
    makeDirectories(statPath(kSz, "000777"));
    DailyRequest big("000777", {D});
    EXPECT_EQ(bigOrder11(big), -1);
    EXPECT_TRUE(slotsAre(big.record, {U}));
    DailyRequest ord("000777", {D});
    EXPECT_EQ(orderValue2(ord), -1);
    EXPECT_TRUE(slotsAre(ord.record, {U}));
}

TEST(StatFiles, RequestsTheIndicatorsRefuseOrServeWithoutValues) {
    const testsupport::StatRecord r0 = distinctRecord(D, 5);
    writeFile(statPath(kSh, "600300"), statBytes({r0}));
    for (auto run : {bigOrder11, orderValue2}) {
        for (std::int32_t period : {2, 0, 1, 7, 9, -8}) {
            DailyRequest q("600300", {D});
            q.record.periodType = period;
            EXPECT_EQ(run(q), -1) << "period " << period;
            EXPECT_TRUE(slotsAre(q.record, {U}));
        }
        DailyRequest noResults("600300", {D});
        noResults.record.nullResults = true;
        EXPECT_EQ(run(noResults), -1);
        // Without a bar array every bar reads time 0, day 0, older than the record.
        DailyRequest noBars("600300", {D, D});
        noBars.record.nullBars = true;
        EXPECT_EQ(run(noBars), 0);
        EXPECT_TRUE(slotsAre(noBars.record, {Z, Z}));
        for (std::int32_t count : {0, -1, INT32_MIN}) {
            DailyRequest none("600300", {D, D});
            none.record.barCountOverride = count;
            EXPECT_EQ(run(none), 0) << "bar count " << count;
            EXPECT_TRUE(slotsAre(none.record, {U, U}));
        }
    }
    EXPECT_EQ(callIndicator(dll().bigOrder, nullptr).result, -1);
    EXPECT_EQ(callIndicator(dll().order, nullptr).result, -1);
}

// A code is joined into the path as it is. Each code below would reach a real
// file with records for the bar's day if it were let through.
TEST(StatFiles, CodesThatWouldLeaveTheStatisticsDirectoryAreRefused) {
    const Bytes bait = statBytes({distinctRecord(D, 99)});
    const std::string sh = runDir() + "\\data\\sh", dayStat = sh + "\\DAYSTAT";
    makeDirectories(dayStat + "\\60");
    struct Escape {
        std::string code;
        bool index;
        const char* market;  // where the code would resolve
        std::string bait;    // where the code's path leads; "" where no file can be made
    };
    const Escape cases[] = {
        {"60\\..\\..\\x", false, kSh, sh + "\\x.DAT"},
        {"60/../x", false, kSh, dayStat + "\\x.DAT"},
        {"60\\y", false, kSh, dayStat + "\\60\\y.DAT"},
        {"60/y", false, kSh, dayStat + "\\60\\y.DAT"},
        {"99\\..\\..\\..\\sh\\DAYSTAT\\600901", false, kB, dayStat + "\\600901.DAT"},
        {"9\\..\\..\\..\\sh\\DAYSTAT\\600902", true, kB, dayStat + "\\600902.DAT"},
        {"60:x", false, kSh, ""},
        {"0:\\x", false, kSz, ""},
        {"60\"", false, kSh, ""},
        {"60<", false, kSh, ""},
        {"60>", false, kSh, ""},
        {"60|", false, kSh, ""},
        // Wildcards: no file opens under such a name, though a lookup matches one.
        {"60*", false, kSh, ""},
        {"60?903", false, kSh, ""},
        // Control bytes: refused, even where the file system lets such a name be made.
        {"60\t", false, kSh, dayStat + "\\60\t.DAT"},
        {"60\x01", false, kSh, dayStat + "\\60\x01.DAT"},
        {"60\x1F", false, kSh, dayStat + "\\60\x1F.DAT"},
    };
    writeFile(dayStat + "\\600903.DAT", bait);
    for (const Escape& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.code));
        bool placed = false;
        try {
            if (!c.bait.empty()) writeFile(c.bait, bait);
            placed = !c.bait.empty();
        } catch (const std::runtime_error&) {
            // No such name on this file system: still refused.
        }
        if (placed) {
            // The bait is where the path that the code makes leads.
            const std::string path = runDir() + "\\data\\" + c.market + "\\DAYSTAT\\" + c.code + ".DAT";
            HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the bait is not where " << path << " leads";
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
        DailyRequest big(c.code, {D}, c.index);
        EXPECT_EQ(bigOrder11(big), -1);
        EXPECT_TRUE(slotsAre(big.record, {U}));
        DailyRequest ord(c.code, {D}, c.index);
        EXPECT_EQ(orderValue2(ord), -1);
        EXPECT_TRUE(slotsAre(ord.record, {U}));
    }
}

}  // namespace
