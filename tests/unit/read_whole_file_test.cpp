#include "platform/platform.h"
#include "platform/read_loop.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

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

std::vector<std::uint8_t> bytesOf(const data::platform::SharedBytes& b) {
    return std::vector<std::uint8_t>(b.data(), b.data() + b.size());
}

TEST(ReadSized, ReadsTheFileUpToTheGivenSizeWhateverTheChunks) {
    for (std::size_t size : {1u, 33u, 4096u, 70006u}) {
        for (std::uint64_t given : {std::uint64_t{size}, std::uint64_t{size / 2 + 1}, std::uint64_t{size + 5000}}) {
            for (std::size_t chunk : {std::size_t{7}, std::size_t{4096}, SIZE_MAX}) {
                SCOPED_TRACE(::testing::Message() << "size " << size << ", given " << given << ", chunk " << chunk);
                ScriptedFile f{content(size), chunk};
                const std::size_t want = std::min<std::uint64_t>(size, given);
                EXPECT_EQ(bytesOf(data::platform::readSized(given, std::ref(f))),
                          Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<long>(want)));
            }
        }
    }
}

TEST(ReadSized, AFileOfTheGivenSizeTakesOneRead) {
    ScriptedFile f{content(70006)};
    EXPECT_EQ(data::platform::readSized(70006, std::ref(f)).size(), 70006u);
    EXPECT_EQ(f.reads, 1);
}

// A device or a file that keeps growing gives bytes for ever: the read stops
// at the size it was sized for.
TEST(ReadSized, ASourceThatNeverEndsIsReadToTheGivenSizeOnly) {
    int reads = 0;
    auto endless = [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
        ++reads;
        const std::size_t n = std::min<std::size_t>(count, 512);
        std::memset(at, 0xAB, n);
        return static_cast<std::int64_t>(n);
    };
    EXPECT_EQ(data::platform::readSized(5000, endless).size(), 5000u);
    EXPECT_EQ(reads, 10);
}

TEST(ReadSized, NothingToReadOrTooLargeToHoldIsNotRead) {
    for (std::uint64_t given : {std::uint64_t{0}, data::platform::kMaxFileBytes, std::uint64_t{1} << 40}) {
        ScriptedFile f{content(100)};
        EXPECT_TRUE(data::platform::readSized(given, std::ref(f)).empty()) << given;
        EXPECT_EQ(f.reads, 0);
    }
}

TEST(ReadSized, AReadErrorGivesNothing) {
    for (int failAt : {0, 1}) {
        ScriptedFile f{content(10000), 60, failAt};
        EXPECT_TRUE(data::platform::readSized(100, std::ref(f)).empty()) << "failing read " << failAt;
    }
}

TEST(ReadWholeFile, RealFilesWithAndWithoutAKnownSize) {
    testsupport::TempTree tree;
    const Bytes bytes = content(9000);
    tree.write("f.DAT", bytes);
    tree.write("empty.DAT", {});
    const std::string root = tree.hostPath();
    const std::string f = root + "\\f.DAT";
    EXPECT_EQ(bytesOf(data::platform::readWholeFile(f.c_str(), std::nullopt)), bytes);
    EXPECT_EQ(bytesOf(data::platform::readWholeFile(f.c_str(), 9000)), bytes);
    EXPECT_EQ(bytesOf(data::platform::readWholeFile(f.c_str(), 34)), Bytes(bytes.begin(), bytes.begin() + 34));
    EXPECT_EQ(bytesOf(data::platform::readWholeFile(f.c_str(), 20000)), bytes);
    EXPECT_TRUE(data::platform::readWholeFile((root + "\\empty.DAT").c_str(), std::nullopt).empty());
    EXPECT_TRUE(data::platform::readWholeFile((root + "\\empty.DAT").c_str(), 0).empty());
    EXPECT_TRUE(data::platform::readWholeFile((root + "\\missing.DAT").c_str(), 9000).empty());
    EXPECT_TRUE(data::platform::readWholeFile(root.c_str(), 9000).empty());  // a directory
    EXPECT_TRUE(data::platform::readWholeFile("", 9000).empty());
}

#ifndef _WIN32
// A device has no size: it is not read, however many bytes it would give.
TEST(ReadWholeFile, ADeviceIsNotRead) {
    EXPECT_TRUE(data::platform::readWholeFile("\\dev\\zero", std::nullopt).empty());
    EXPECT_TRUE(data::platform::readWholeFile("\\dev\\zero", 0).empty());
}
#endif

}  // namespace
