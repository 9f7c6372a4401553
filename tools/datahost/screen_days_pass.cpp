// datahost-days TREE OUT: the native pass of the datahost wrapper. Writes
// into OUT the days file (screen_days.h) of every "*.DAT" file in every
// DAYSTAT directory one level below TREE, names matched in any ASCII case as
// Windows matches them; the screen under Wine takes from it the files it
// lists and reads any other itself. Built for the machine that runs Wine, not
// for Windows. Exit status 2, with one line, when OUT cannot be written; a
// file that cannot be read is left out.
#include "tools/datahost/screen_days.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool sameAscii(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    }
    return true;
}

std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool isDirectory(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Appends the file's entry from its whole content, read into bytes; false
// when it is no regular file or cannot be read.
bool appendEntry(const std::string& path, const std::string& below, std::vector<std::uint8_t>& bytes, std::string& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat s;
    bool ok = fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(s.st_size));
        std::size_t got = 0;
        while (ok && got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else got += static_cast<std::size_t>(n);
        }
        // A file that grew since fstat is left for the screen to read itself.
        char more;
        if (ok && read(fd, &more, 1) != 0) ok = false;
    }
    close(fd);
    if (ok) datahost::appendFileDays(out, below, data::spanOf(bytes));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: datahost-days TREE OUT\n");
        return 2;
    }
    const std::string tree = argv[1];
    std::vector<std::string> files;  // below the tree
    for (const std::string& market : names(tree)) {
        if (!isDirectory(tree + "/" + market)) continue;
        for (const std::string& stat : names(tree + "/" + market)) {
            if (!sameAscii(stat, "daystat")) continue;
            for (const std::string& file : names(tree + "/" + market + "/" + stat))
                if (file.size() >= 4 && sameAscii(file.substr(file.size() - 4), ".dat"))
                    files.push_back(market + "/" + stat + "/" + file);
        }
    }
    // A few threads, each its own runs of files, as the page cache serves them
    // faster than one thread copies them; the entries go out in the files' order.
    const std::size_t threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    constexpr std::size_t kRun = 64;
    std::vector<std::string> parts((files.size() + kRun - 1) / kRun);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::vector<std::uint8_t> bytes;
        for (std::size_t p; (p = next++) < parts.size();)
            for (std::size_t k = p * kRun; k < std::min(files.size(), (p + 1) * kRun); ++k)
                appendEntry(tree + "/" + files[k], files[k], bytes, parts[p]);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    FILE* f = std::fopen(argv[2], "wb");
    bool ok = f && std::fwrite(datahost::kDaysMagic, 1, sizeof datahost::kDaysMagic, f) == sizeof datahost::kDaysMagic;
    for (const std::string& part : parts) ok = ok && std::fwrite(part.data(), 1, part.size(), f) == part.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "datahost-days: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    return 0;
}
