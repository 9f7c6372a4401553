// The stamp lookup asks for a path's attributes where it once searched the
// directory for it, which costs a directory open, read and close. For every
// path a statistics lookup can build (no wildcards) both must find the same
// entry with the same last-write time, or find nothing alike.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using data::platform::LocalTime;

bool toLocal(const FILETIME& utc, LocalTime& out) {
    FILETIME local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return false;
    out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return true;
}

// The lookup as a directory search.
bool searchedLastWrite(const std::string& path, LocalTime& out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return toLocal(found.ftLastWriteTime, out);
}

// The lookup through the Win32 layer, which rewrites the path first.
bool win32LastWrite(const std::string& path, LocalTime& out) {
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &found)) return false;
    return toLocal(found.ftLastWriteTime, out);
}

std::wstring wide(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], static_cast<int>(out.size()))));
    return out;
}

auto fields(const LocalTime& t) { return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second); }

// The stamp lookup agrees with reference on path; returns whether both found something.
bool expectSameAs(const std::string& path, bool (*reference)(const std::string&, LocalTime&)) {
    LocalTime viaLookup{}, viaReference{};
    const bool l = data::platform::lastWriteLocalTime(path.c_str(), viaLookup);
    const bool r = reference(path, viaReference);
    EXPECT_EQ(l, r) << path;
    if (l && r) {
        EXPECT_EQ(fields(viaLookup), fields(viaReference)) << path;
    }
    // A miss takes the time from the file it opens: the same time, where the
    // lookup finds a file that can be read.
    LocalTime viaOpen{};
    if (!data::platform::readWholeFile(path.c_str(), std::nullopt, {}, &viaOpen).empty()) {
        EXPECT_TRUE(l) << path;
        EXPECT_EQ(fields(viaOpen), fields(viaLookup)) << path << ": the open file's time";
    }
    return l && r;
}

bool expectSameLookup(const std::string& path) { return expectSameAs(path, searchedLastWrite); }

FILETIME fileTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    FILETIME f;
    EXPECT_TRUE(SystemTimeToFileTime(&t, &f));
    return f;
}

// A directory of the test's own below the temporary directory, removed with
// everything made in it.
class StampLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
        root_ = std::string(temp) + "stamp_lookup_" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(makeDir(root_));
    }
    void TearDown() override {
        for (auto f = files_.rbegin(); f != files_.rend(); ++f) {
            SetFileAttributesA(f->c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(f->c_str());
        }
        for (auto d = dirs_.rbegin(); d != dirs_.rend(); ++d) RemoveDirectoryA(d->c_str());
    }

    bool makeDir(const std::string& path) {
        if (!CreateDirectoryA(path.c_str(), nullptr)) return false;
        dirs_.push_back(path);
        return true;
    }

    void makeFile(const std::string& path, const std::string& content = "statistics") {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        files_.push_back(path);
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &done, nullptr));
        CloseHandle(h);
    }

    void setLastWrite(const std::string& path, const FILETIME& t, DWORD flags = 0) {
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
        CloseHandle(h);
    }

    std::string root_;
    std::vector<std::string> dirs_, files_;
};

TEST_F(StampLookupTest, PresentFilesAtManyTimes) {
    const std::string path = root_ + "\\600000.DAT";
    makeFile(path);
    const FILETIME times[] = {
        fileTimeOf(1980, 1, 1, 0, 0, 0, 0),       fileTimeOf(1999, 12, 31, 23, 59, 59, 999),
        fileTimeOf(2000, 2, 29, 12, 0, 0, 500),   fileTimeOf(2011, 3, 27, 1, 30, 0, 0),
        fileTimeOf(2011, 7, 1, 12, 34, 56, 789),  fileTimeOf(2011, 10, 30, 0, 59, 59, 1),
        fileTimeOf(2024, 1, 15, 7, 0, 0, 0),      fileTimeOf(2037, 12, 31, 23, 59, 59, 0),
        fileTimeOf(2100, 6, 30, 18, 0, 0, 250),
    };
    for (const FILETIME& t : times) {
        setLastWrite(path, t);
        EXPECT_TRUE(expectSameLookup(path));
    }
}

TEST_F(StampLookupTest, NothingFoundAlike) {
    makeFile(root_ + "\\600000.DAT");
    EXPECT_FALSE(expectSameLookup(root_ + "\\600001.DAT"));
    EXPECT_FALSE(expectSameLookup(root_ + "\\nosuchdir\\600000.DAT"));
    EXPECT_FALSE(expectSameLookup(root_ + "\\600000.DAT\\600000.DAT"));
    EXPECT_FALSE(expectSameLookup(""));
}

TEST_F(StampLookupTest, DirectoryNamedLikeTheFile) {
    const std::string path = root_ + "\\600000.DAT";
    ASSERT_TRUE(makeDir(path));
    setLastWrite(path, fileTimeOf(2011, 7, 1, 9, 30, 15, 0));
    EXPECT_TRUE(expectSameLookup(path));
}

TEST_F(StampLookupTest, FileHeldOpenForWriting) {
    const std::string path = root_ + "\\600000.DAT";
    makeFile(path);
    setLastWrite(path, fileTimeOf(2011, 7, 1, 9, 30, 15, 0));
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(expectSameLookup(path));
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(writer, "more", 4, &done, nullptr));
    EXPECT_TRUE(FlushFileBuffers(writer));
    EXPECT_TRUE(expectSameLookup(path));
    CloseHandle(writer);
    EXPECT_TRUE(expectSameLookup(path));
}

TEST_F(StampLookupTest, NamesStatisticsCodesCanMake) {
    ASSERT_TRUE(makeDir(root_ + "\\data"));
    ASSERT_TRUE(makeDir(root_ + "\\data\\B$"));
    ASSERT_TRUE(makeDir(root_ + "\\data\\B$\\DAYSTAT"));
    const std::string dir = root_ + "\\data\\B$\\DAYSTAT\\";
    // Dots, spaces, a tilde as in short names, double-byte characters, a
    // dollar sign, a bare market prefix.
    const char* codes[] = {"990001", "99.01", "99 01", "60000~1", "60\xB0\xA1\xC9\xCF", "0$1", "60", "0..1"};
    FILETIME t = fileTimeOf(2012, 5, 4, 3, 2, 1, 0);
    for (const char* code : codes) {
        const std::string path = dir + code + ".DAT";
        makeFile(path);
        setLastWrite(path, t);
        EXPECT_TRUE(expectSameLookup(path));
        t.dwHighDateTime += 1;
    }
    const std::string hidden = dir + "990002.DAT";
    makeFile(hidden);
    ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(expectSameLookup(hidden));
}

// A path the Win32 layer would rewrite goes through it; one it would keep
// skips it: either way the lookup finds what the Win32 layer finds.
TEST_F(StampLookupTest, SpellingsOfAPathFindWhatTheWin32LayerFinds) {
    ASSERT_TRUE(makeDir(root_ + "\\Sub"));
    makeFile(root_ + "\\Sub\\600000.DAT");
    setLastWrite(root_ + "\\Sub\\600000.DAT", fileTimeOf(2013, 4, 5, 6, 7, 8, 0));
    const char* spellings[] = {
        "\\Sub\\600000.DAT",     "\\sub\\600000.dat",   "/Sub/600000.DAT",        "\\Sub/600000.DAT",
        "\\.\\Sub\\600000.DAT", "\\Sub\\.\\600000.DAT", "\\Sub\\..\\Sub\\600000.DAT", "\\\\Sub\\600000.DAT",
        "\\Sub\\\\600000.DAT", "\\Sub\\600000.DAT.",  "\\Sub\\600000.DAT ",   "\\Sub.\\600000.DAT",
        "\\Sub \\600000.DAT",    "\\Sub\\600000.DAT\\", "\\Sub\\NUL",            "\\Sub\\COM1.DAT",
        "\\Sub\\600001.DAT",     "\\Sub\\60000?.DAT",
    };
    std::vector<bool> found;
    for (const char* spelling : spellings) found.push_back(expectSameAs(root_ + spelling, win32LastWrite));
    // The plain spelling, the other case, and separators the layer rewrites.
    EXPECT_EQ(std::vector<bool>(found.begin(), found.begin() + 4), std::vector<bool>(4, true));
    // The long form, which the Win32 layer passes on as it is, also for a path
    // longer than the ANSI functions take.
    EXPECT_TRUE(expectSameLookup("\\\\?\\" + root_ + "\\Sub\\600000.DAT"));
    const std::string longDir = "\\\\?\\" + root_ + "\\Sub\\" + std::string(200, 'd');
    const std::string longFile = longDir + "\\" + std::string(100, 'f') + ".DAT";
    ASSERT_TRUE(CreateDirectoryW(wide(longDir).c_str(), nullptr));
    HANDLE h = CreateFileW(wide(longFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "bytes", 5, &done, nullptr));
    CloseHandle(h);
    LocalTime t{};
    std::uint64_t size = 0;
    EXPECT_TRUE(data::platform::lastWriteLocalTime(longFile.c_str(), t, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(data::platform::lastWriteLocalTime(longFile.substr(4).c_str(), t));
    EXPECT_EQ(data::platform::readWholeFile(longFile.c_str(), std::nullopt).size(), 5u);
    EXPECT_EQ(data::platform::readWholeFile(longFile.substr(4).c_str(), std::nullopt).size(), 5u);
    EXPECT_TRUE(DeleteFileW(wide(longFile).c_str()));
    EXPECT_TRUE(RemoveDirectoryW(wide(longDir).c_str()));
    // The drive letter in the other case.
    std::string lower = root_ + "\\Sub\\600000.DAT";
    lower[0] = static_cast<char>(lower[0] ^ 0x20);
    EXPECT_TRUE(expectSameLookup(lower));
}

TEST_F(StampLookupTest, PathsAroundTheLengthLimit) {
    for (std::size_t length : {std::size_t{250}, std::size_t{259}}) {
        const std::string stem = root_ + "\\60";
        ASSERT_LT(stem.size() + 4, length);
        const std::string path = stem + std::string(length - stem.size() - 4, '0') + ".DAT";
        makeFile(path);
        EXPECT_TRUE(expectSameLookup(path)) << length;
    }
    for (std::size_t length : {std::size_t{260}, std::size_t{261}, std::size_t{300}, std::size_t{1000}}) {
        const std::string stem = root_ + "\\60";
        const std::string path = stem + std::string(length - stem.size() - 4, '0') + ".DAT";
        expectSameLookup(path);
    }
}

}  // namespace
