// The stamp lookup asks for a path's attributes where it once searched the
// directory for it, which costs a directory open, read and close, and it asks
// by one of two routes: the native query, which skips the Win32 layer's path
// rewriting for a path the rewriting would keep as it is, and the Win32 layer
// for every path. For every path a statistics lookup can build (no wildcards)
// both routes and the directory search must find the same entry with the same
// last-write time and size, or find nothing alike: every case here runs both
// routes, so that the native one stays the default only while it holds.
#include "platform/platform.h"
#include "platform/win32/stamp_lookup.h"
#include "platform/win32/system_calls.h"
#include "tests/support/fake_system_calls.h"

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

// What a lookup found: nothing, or the entry's local last-write time and size.
struct Found {
    bool found = false;
    LocalTime time{};
    std::uint64_t size = 0;
};

auto fields(const Found& f) {
    return std::make_tuple(f.found, f.time.year, f.time.month, f.time.day, f.time.hour, f.time.minute, f.time.second,
                           f.size);
}

std::ostream& operator<<(std::ostream& os, const Found& f) {
    if (!f.found) return os << "nothing";
    return os << f.time.year << '-' << f.time.month << '-' << f.time.day << ' ' << f.time.hour << ':' << f.time.minute
              << ':' << f.time.second << ", " << f.size << " bytes";
}

// The directory search of the stamp's definition.
Found searched(const std::string& path) {
    Found f;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return f;
    FindClose(search);
    f.found = toLocal(found.ftLastWriteTime, f.time);
    f.size = static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    return f;
}

// The seam's lookup with its table's route set to route.
Found lookedUp(const std::string& path, data::platform::AttributeLookup route) {
    const testsupport::SystemCallsGuard restore;
    data::platform::systemCalls.lookUpAttributes = route;
    Found f;
    f.found = data::platform::lastWriteLocalTime(path.c_str(), f.time, &f.size);
    return f;
}

// Both routes find the same as each other and, where the search agrees (every
// path without a wildcard or a trailing separator), as the directory search;
// returns what they found.
Found expectRoutesAgree(const std::string& path, bool searchAgrees = true) {
    EXPECT_EQ(data::platform::systemCalls.lookUpAttributes, data::platform::nativeFirstLookup)
        << "the native route is the default";
    const Found native = lookedUp(path, data::platform::nativeFirstLookup);
    const Found win32 = lookedUp(path, data::platform::win32Lookup);
    EXPECT_EQ(fields(native), fields(win32)) << path << ": native " << native << ", Win32 " << win32;
    if (searchAgrees) {
        const Found search = searched(path);
        // The search gives a directory's size as 0, whatever the file system holds for it.
        const bool directory = native.found && (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        Found compared = native;
        if (directory) compared.size = 0;
        EXPECT_EQ(fields(compared), fields(search)) << path << ": native " << native << ", search " << search;
    }
    // A miss takes the time from the file it opens: the same time, where the
    // lookup finds a file that can be read.
    LocalTime viaOpen{};
    if (!data::platform::readWholeFile(path.c_str(), std::nullopt, {}, &viaOpen).empty()) {
        EXPECT_TRUE(native.found) << path;
        Found opened = native;
        opened.time = viaOpen;
        EXPECT_EQ(fields(opened), fields(native)) << path << ": the open file's time";
    }
    return native;
}

bool expectSameLookup(const std::string& path) { return expectRoutesAgree(path).found; }

std::wstring wide(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], static_cast<int>(out.size()))));
    return out;
}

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

// A path the Win32 layer would rewrite goes through it on the native route;
// one it would keep skips it. Both routes find the same for every spelling,
// and so does the directory search, but for a wildcard, which it takes as a
// pattern, a trailing separator, which it takes as a search of nothing, and a
// device name, for which it makes up an entry of the year 1601 (no statistics
// path names a device: every code that resolves begins with a digit).
TEST_F(StampLookupTest, SpellingsOfAPathFindTheSameByEveryRoute) {
    ASSERT_TRUE(makeDir(root_ + "\\Sub"));
    makeFile(root_ + "\\Sub\\600000.DAT");
    setLastWrite(root_ + "\\Sub\\600000.DAT", fileTimeOf(2013, 4, 5, 6, 7, 8, 0));
    enum Finds { kFound, kMissing, kEither };
    struct Spelling {
        const char* tail;
        Finds finds;  // kEither where the systems' own rules differ
        bool searchAgrees;
    };
    const Spelling spellings[] = {
        // The plain spelling, the other case, and separators the layer rewrites.
        {"\\Sub\\600000.DAT", kFound, true},
        {"\\sub\\600000.dat", kFound, true},
        {"/Sub/600000.DAT", kFound, true},
        {"\\Sub/600000.DAT", kFound, true},
        // Names the layer removes or cuts.
        {"\\.\\Sub\\600000.DAT", kFound, true},
        {"\\Sub\\.\\600000.DAT", kFound, true},
        {"\\Sub\\..\\Sub\\600000.DAT", kFound, true},
        {"\\\\Sub\\600000.DAT", kFound, true},
        {"\\Sub\\\\600000.DAT", kFound, true},
        {"\\Sub\\600000.DAT.", kFound, true},
        {"\\Sub\\600000.DAT ", kFound, true},
        {"\\Sub.\\600000.DAT", kEither, true},
        {"\\Sub \\600000.DAT", kEither, true},
        {"\\Sub\\600000.DAT\\", kEither, false},
        // Device names, and what is not there.
        {"\\Sub\\NUL", kEither, false},
        {"\\Sub\\COM1.DAT", kEither, false},
        {"\\Sub\\600001.DAT", kMissing, true},
        {"\\Sub\\60000?.DAT", kMissing, false},
    };
    for (const Spelling& s : spellings) {
        const Found f = expectRoutesAgree(root_ + s.tail, s.searchAgrees);
        if (s.finds != kEither) {
            EXPECT_EQ(f.found, s.finds == kFound) << s.tail;
        }
    }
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
    // The ANSI directory search takes no path this long.
    for (const std::string& path : {longFile, longFile.substr(4)}) {
        const Found f = expectRoutesAgree(path, false);
        EXPECT_TRUE(f.found) << path;
        EXPECT_EQ(f.size, 5u) << path;
    }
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
