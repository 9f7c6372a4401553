// A scratch directory tree for tests that read real files, removed with the
// object. Paths inside it are written with '/'; hostPath gives the root in the
// backslash form in which the core builds its paths (the native seam turns
// those back into '/').
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testsupport {

// Each object owns a fresh directory from construction to destruction, so it must outlive the use
// of the paths it hands out. The member functions that take a relative path resolve it through
// at().
class TempTree {
public:
    TempTree() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (unsigned attempt = 0;; ++attempt) {
            std::filesystem::path candidate =
                base / ("datacore-unit-" + std::to_string(processId()) + "-" + std::to_string(attempt));
            // create_directory returns false for a directory that already exists, as when a second
            // TempTree lives in this process, and the next number is tried. Other failures throw,
            // so the loop can't spin on an unusable temp directory.
            if (std::filesystem::create_directory(candidate)) {
                root_ = candidate;
                break;
            }
        }
    }
    ~TempTree() {
        // The error_code overload reports a failed removal instead of throwing, which out of a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would name the same directory, and whichever object died first would delete it under
    // the other.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    std::string hostPath() const {
        std::string path = root_.string();
        // Trailing backslashes go too, so a caller can append "\\" and a name without doubling the
        // separator.
        for (char& c : path)
            if (c == '/') c = '\\';
        while (!path.empty() && path.back() == '\\') path.pop_back();
        return path;
    }

    std::filesystem::path at(const std::string& relative) const { return root_ / relative; }

    void write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path path = at(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // One check covers opening and writing: a failed open sets the stream's fail state, and
        // write then does nothing.
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }

    void makeDirectory(const std::string& relative) const { std::filesystem::create_directories(at(relative)); }

    void remove(const std::string& relative) const { std::filesystem::remove(at(relative)); }

    // Sets the last-write time, in seconds since 1970-01-01 00:00 UTC.
    void setWriteTime(const std::string& relative, std::int64_t unixSeconds, std::uint32_t nanoseconds = 0) const {
        const std::string path = at(relative).string();
#ifdef _WIN32
        // A FILETIME counts steps of 100 ns from 1601, which is 11644473600 s before 1970. So 0 s
        // and 250 ns become 116444736000000002 ticks.
        const std::uint64_t ticks =
            static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL + nanoseconds / 100;
        FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool done = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &time);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
#else
        const long ns = static_cast<long>(nanoseconds);
        // The first entry is the access time and the second the write time; both get the same
        // value.
        const struct timespec times[2] = {{static_cast<time_t>(unixSeconds), ns}, {static_cast<time_t>(unixSeconds), ns}};
        const bool done = utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
        if (!done) throw std::runtime_error("cannot set the write time of " + path);
    }

private:
    static unsigned long processId() {
#ifdef _WIN32
        return GetCurrentProcessId();
#else
        return static_cast<unsigned long>(getpid());
#endif
    }

    std::filesystem::path root_;
};

}  // namespace testsupport
