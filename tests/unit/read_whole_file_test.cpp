#include "platform/platform.h"
#include "platform/read_loop.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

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

// The open file's own size, as the seams ask for it when more than the
// looked-up size comes.
auto sizeOf(const ScriptedFile& f) {
    return [&f]() -> std::int64_t { return static_cast<std::int64_t>(f.bytes.size()); };
}

TEST(ReadSized, ReadsAFileOfTheLookedUpSizeWhole) {
    for (std::size_t size : {1u, 33u, 4096u, 70006u}) {
        SCOPED_TRACE(::testing::Message() << "size " << size);
        ScriptedFile f{content(size)};
        EXPECT_EQ(bytesOf(data::platform::readSized(size, std::ref(f), sizeOf(f))), f.bytes);
    }
}

// The lookup saw one file; by the open another had taken its place. The one
// opened is read whole, never cut at the size of the first or run past it.
TEST(ReadSized, AFileReplacedAfterTheLookupIsReadWhole) {
    for (std::uint64_t looked : {std::uint64_t{1}, std::uint64_t{34}, std::uint64_t{5000}, std::uint64_t{8999},
                                 std::uint64_t{9000}, std::uint64_t{20000}}) {
        SCOPED_TRACE(::testing::Message() << "looked up " << looked);
        ScriptedFile f{content(9000)};
        EXPECT_EQ(bytesOf(data::platform::readSized(looked, std::ref(f), sizeOf(f))), f.bytes);
    }
}

TEST(ReadSized, AFileOfTheLookedUpSizeTakesOneReadAndNoSizeQuery) {
    ScriptedFile f{content(70006)};
    int queries = 0;
    EXPECT_EQ(data::platform::readSized(70006, std::ref(f), [&] { return ++queries, std::int64_t{70006}; }).size(),
              70006u);
    EXPECT_EQ(f.reads, 1);
    EXPECT_EQ(queries, 0);
}

// A device or a pipe gives bytes for ever, whatever size it reports, and a
// file that keeps growing outruns every size it reports. Neither can fill the
// memory: at most a few turns, each of the size reported, then nothing.
TEST(ReadSized, ASourceThatNeverEndsYieldsNothingAfterAFewTurns) {
    for (std::int64_t reported : {std::int64_t{0}, std::int64_t{5000}, std::int64_t{-1}}) {
        std::uint64_t asked = 0;
        auto endless = [&](std::uint8_t* at, std::size_t count) -> std::int64_t {
            asked += count;
            std::memset(at, 0xAB, count);
            return static_cast<std::int64_t>(count);
        };
        // Each query finds it 5000 bytes larger than the last.
        std::int64_t grown = reported;
        auto growing = [&]() -> std::int64_t { return reported < 0 ? -1 : (grown += 5000); };
        EXPECT_TRUE(data::platform::readSized(5000, endless, growing).empty()) << reported;
        EXPECT_LT(asked, 5u * 30001u) << reported;
    }
}

TEST(ReadSized, NothingToReadOrTooLargeToHoldIsNotRead) {
    for (std::uint64_t given : {std::uint64_t{0}, data::platform::kMaxFileBytes, std::uint64_t{1} << 40}) {
        ScriptedFile f{content(100)};
        EXPECT_TRUE(data::platform::readSized(given, std::ref(f), sizeOf(f)).empty()) << given;
        EXPECT_EQ(f.reads, 0);
    }
}

// As the system reads a file: fewer bytes than asked only at its end.
TEST(ReadSized, AShortReadKeepsWhatArrived) {
    for (std::size_t chunk : {std::size_t{7}, std::size_t{60}}) {
        ScriptedFile f{content(60), chunk};
        EXPECT_EQ(bytesOf(data::platform::readSized(100, std::ref(f), sizeOf(f))),
                  Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<long>(chunk)));
        EXPECT_EQ(f.reads, 1);
    }
}

TEST(ReadSized, AReadErrorGivesNothing) {
    for (int failAt : {0, 1}) {
        ScriptedFile f{content(10000), SIZE_MAX, failAt};
        EXPECT_TRUE(data::platform::readSized(100, std::ref(f), sizeOf(f)).empty()) << "failing read " << failAt;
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
    EXPECT_EQ(bytesOf(data::platform::readWholeFile(f.c_str(), 34)), bytes);  // grown since a lookup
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

// Every start within an aligned block, lengths on both sides of the block
// size, and bytes of 0x80 and above, which the NUL test must not take for 0.
TEST(TextLength, EveryStartAndLength) {
    std::vector<char> buffer(4096 + 64, '\x80');
    for (std::size_t start = 0; start < 16; ++start)
        for (std::size_t length : {0u, 1u, 2u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 4000u}) {
            std::fill(buffer.begin(), buffer.end(), '\xFF');
            buffer[start + length] = 0;
            EXPECT_EQ(data::platform::textLength(buffer.data() + start), length) << start << " " << length;
        }
}

#ifdef _WIN32
// A text that ends with its page, the next page unreadable: nothing past the
// page may be read.
TEST(TextLength, ATextEndingWithItsPage) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    auto* memory = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(memory, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(memory + page, page, PAGE_NOACCESS, &old));
    std::memset(memory, 'a', page);
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        memory[page - 1] = 0;
        EXPECT_EQ(data::platform::textLength(memory + page - 1 - length), length);
    }
    VirtualFree(memory, 0, MEM_RELEASE);
}
#endif

}  // namespace
