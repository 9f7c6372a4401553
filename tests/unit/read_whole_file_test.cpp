#include "platform/platform.h"
#include "platform/read_loop.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using data::platform::Bytes;

Bytes content(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// A file served in reads of at most `chunk` bytes, failing at read number `failAt`.
struct ScriptedFile {
    Bytes bytes;
    std::size_t chunk = SIZE_MAX;
    int failAt = -1;
    std::size_t offset = 0;
    int reads = 0;
    std::int64_t operator()(std::uint8_t* at, std::size_t count) {
        if (reads++ == failAt) return -1;
        const std::size_t n = std::min({count, chunk, bytes.size() - offset});
        if (n > 0) std::memcpy(at, bytes.data() + offset, n);
        offset += n;
        return static_cast<std::int64_t>(n);
    }
};

TEST(ReadToEnd, ReadsTheWholeFileWhateverTheExpectedSize) {
    for (std::size_t size : {0u, 1u, 33u, 4095u, 4096u, 4097u, 70006u}) {
        for (std::uint64_t expected : {std::uint64_t{0}, std::uint64_t{size}, std::uint64_t{size / 2},
                                       std::uint64_t{size + 5000}}) {
            SCOPED_TRACE(::testing::Message() << "size " << size << ", expected " << expected);
            ScriptedFile f{content(size)};
            EXPECT_EQ(data::platform::readToEnd(expected, std::ref(f)), f.bytes);
        }
    }
}

TEST(ReadToEnd, AFileOfTheExpectedSizeTakesOneRead) {
    ScriptedFile f{content(70006)};
    EXPECT_EQ(data::platform::readToEnd(70006, std::ref(f)).size(), 70006u);
    EXPECT_EQ(f.reads, 1);
}

TEST(ReadToEnd, AFileThoughtTooLargeToHoldIsNotRead) {
    for (std::uint64_t expected : {data::platform::kMaxFileBytes, std::uint64_t{1} << 40}) {
        ScriptedFile f{content(100)};
        EXPECT_TRUE(data::platform::readToEnd(expected, std::ref(f)).empty());
        EXPECT_EQ(f.reads, 0);
    }
}

TEST(ReadToEnd, AShortReadKeepsWhatArrived) {
    ScriptedFile f{content(100), 40};
    EXPECT_EQ(data::platform::readToEnd(100, std::ref(f)), Bytes(f.bytes.begin(), f.bytes.begin() + 40));
}

TEST(ReadToEnd, AReadErrorGivesNothing) {
    for (int failAt : {0, 1}) {
        ScriptedFile f{content(10000), SIZE_MAX, failAt};
        EXPECT_TRUE(data::platform::readToEnd(100, std::ref(f)).empty()) << "failing read " << failAt;
    }
}

TEST(ReadWholeFile, RealFilesWithWrongSizeGuesses) {
    testsupport::TempTree tree;
    const Bytes bytes = content(9000);
    tree.write("f.DAT", bytes);
    tree.write("empty.DAT", {});
    const std::string root = tree.hostPath();
    for (std::uint64_t expected : {0u, 34u, 9000u, 20000u})
        EXPECT_EQ(data::platform::readWholeFile(root + "\\f.DAT", expected), bytes) << expected;
    EXPECT_TRUE(data::platform::readWholeFile(root + "\\empty.DAT", 0).empty());
    EXPECT_TRUE(data::platform::readWholeFile(root + "\\missing.DAT", 9000).empty());
    EXPECT_TRUE(data::platform::readWholeFile(root, 9000).empty());  // a directory
    EXPECT_TRUE(data::platform::readWholeFile("", 9000).empty());
}

}  // namespace
