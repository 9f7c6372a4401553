// statfile make's and update's memory: whatever the size of the CSV on their
// standard input, the process holds no more than a small bound beside the
// records it keeps, measured as the peak resident size the system reports for
// it. A tool that held the CSV, or its rows, would hold hundreds of megabytes
// here. Native only: it runs the tool as a child of peak_memory.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Far above what the tool needs (about 13 MB under the sanitizers) and far
// below any CSV given here.
constexpr long kBoundKilobytes = 64 * 1024;

using Feed = std::function<void(const std::function<bool(const std::string&)>&)>;

struct ToolRun {
    int status = -1;
    long peakKilobytes = 0;
    std::string err;  // its first 4 KiB
    std::size_t errBytes = 0;
};

// statfile ARGS as a child of peak_memory, with standard input fed by
// feed(write) until feed is done or the tool stops reading, standard output
// thrown away.
ToolRun statfileFrom(const Feed& feed, const std::vector<std::string>& args) {
    const char* tool = std::getenv("STATFILE");
    const char* peak = std::getenv("PEAK_MEMORY");
    if (!tool || !peak) {
        ADD_FAILURE() << "STATFILE or PEAK_MEMORY names no program";
        return {};
    }
    int in[2], err[2], result[2];
    if (pipe(in) != 0 || pipe(err) != 0 || pipe(result) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    std::vector<char*> argv = {const_cast<char*>(peak), const_cast<char*>(tool)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(in[0], 0);
        dup2(null, 1);
        dup2(err[1], 2);
        dup2(result[1], 3);
        for (int fd : {null, in[0], in[1], err[0], err[1], result[0], result[1]})
            if (fd > 3) close(fd);
        // What the sanitizers keep of freed memory is not the tool's own.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=4", 1);
        execv(peak, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
    close(result[1]);
    std::signal(SIGPIPE, SIG_IGN);
    feed([&](const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = write(in[1], text.data() + at, text.size() - at);
            if (n <= 0) return false;  // the tool has stopped reading
            at += static_cast<std::size_t>(n);
        }
        return true;
    });
    close(in[1]);
    ToolRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
        if (run.err.empty()) run.err.assign(buffer, static_cast<std::size_t>(n));
        run.errBytes += static_cast<std::size_t>(n);
    }
    close(err[0]);
    std::string measured;
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) measured.append(buffer, static_cast<std::size_t>(n));
    close(result[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(measured.c_str(), "%d %ld", &run.status, &run.peakKilobytes) != 2)
        ADD_FAILURE() << "peak_memory measured nothing: \"" << measured << "\"";
    return run;
}

TEST(StatfileMake, HoldsLittleOfAnyCsv) {
    struct Case {
        const char* what;
        Feed feed;
        int status;
        const char* errHas;  // in its one line of standard error
    } cases[] = {
        {"10^7 rows, past the most records a file holds",
         [](const auto& write) {
             std::string rows = "day,orderValue1\n";
             for (int i = 0; i < 10000000; ++i) {
                 rows += std::to_string(i % 65536) + ",16777215\n";
                 if (rows.size() < 65536) continue;
                 if (!write(rows)) return;
                 rows.clear();
             }
             write(rows);
         },
         2, "standard input:65538: more than 65536 records"},
        {"200 MB of comments before two records",
         [](const auto& write) {
             std::string block;
             for (int i = 0; i < 64; ++i) block += std::string(999, '#') + "\n";
             for (int i = 0; i < 200000 / 64; ++i)
                 if (!write(block)) return;
             write("day,bigOrder11\n1,2\n3,4\n");
         },
         0, ""},
        {"one field of 300 MB",
         [](const auto& write) {
             if (!write("day\n")) return;
             const std::string digits(1 << 20, '7');
             for (int i = 0; i < 300; ++i)
                 if (!write(digits)) return;
             write("\n");
         },
         2, "standard input:2: the line is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        const ToolRun run = statfileFrom(c.feed, {"make", "-", "memory.DAT"});
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.what << ": " << run.err;
        EXPECT_LT(run.errBytes, 300u) << c.what << ": a message that quotes too much";
        EXPECT_LE(run.peakKilobytes, kBoundKilobytes) << c.what;
        unlink("memory.DAT");
    }
}

// update keeps the records of a CSV, 28 bytes and their place each, and none
// of its text: a market's CSV of long rows is held as its few records, and
// rows past the most one file can hold are refused as soon as they pass it.
TEST(StatfileUpdate, HoldsTheRecordsOfACsvAndNotItsText) {
    struct Case {
        const char* what;
        Feed feed;
        int status;
        const char* errHas;  // in its standard error
        std::uintmax_t lastFileBytes;  // of the last code's file, 0 for none
    } cases[] = {
        {"10^7 rows of one instrument, past the most records a file holds",
         [](const auto& write) {
             std::string rows = "code,day,orderValue1\n";
             for (int i = 0; i < 10000000; ++i) {
                 rows += "600000," + std::to_string(i % 65536) + ",16777215\n";
                 if (rows.size() < 65536) continue;
                 if (!write(rows)) return;
                 rows.clear();
             }
             write(rows);
         },
         2, "standard input:65538: more than 65536 records", 0},
        {"300 MB of a market's CSV, 500 codes over 80 days, each row with a long note",
         [](const auto& write) {
             const std::string note(7500, 'n');
             if (!write("code,day,orderValue1,bigOrder11,note\n")) return;
             for (int day = 19724; day < 19724 + 80; ++day) {
                 std::string rows;
                 for (int code = 600000; code < 600500; ++code) {
                     rows += std::to_string(code) + "," + std::to_string(day) + "," + std::to_string(code + day) + ",7," + note + "\n";
                     if (rows.size() < 65536) continue;
                     if (!write(rows)) return;
                     rows.clear();
                 }
                 if (!write(rows)) return;
             }
         },
         0, "column note left out in the CSV", 6 + 80 * 28},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories("tree/data");
        const ToolRun run = statfileFrom(c.feed, {"update", "-", "--root", "tree"});
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.what << ": " << run.err;
        EXPECT_LE(run.peakKilobytes, kBoundKilobytes) << c.what;
        std::error_code missing;
        const std::uintmax_t bytes = std::filesystem::file_size("tree/data/sh/DAYSTAT/600499.DAT", missing);
        EXPECT_EQ(missing ? 0 : bytes, c.lastFileBytes) << c.what;
        std::filesystem::remove_all("tree");
    }
}

}  // namespace
