// statfile make's memory: whatever the size of the CSV on its standard input,
// the process holds no more than a small bound, measured as the peak resident
// size the system reports for it. A tool that held the CSV, or its rows, would
// hold hundreds of megabytes here. Native only: it runs the tool as a child.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Far above what the tool needs (about 13 MB under the sanitizers) and far
// below any CSV given here.
constexpr long kBoundKilobytes = 64 * 1024;

struct MakeRun {
    int status = -1;
    long peakKilobytes = 0;
    std::string err;  // its first 4 KiB
    std::size_t errBytes = 0;
};

// statfile make - OUT, with standard input fed by feed(write) until feed is
// done or the tool stops reading.
MakeRun makeFrom(const std::function<void(const std::function<bool(const std::string&)>&)>& feed, const std::string& out) {
    const char* tool = std::getenv("STATFILE");
    if (!tool) {
        ADD_FAILURE() << "STATFILE names no program";
        return {};
    }
    int in[2], err[2];
    if (pipe(in) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(err[1], 2);
        close(in[0]);
        close(in[1]);
        close(err[0]);
        close(err[1]);
        // What the sanitizers keep of freed memory is not the tool's own.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=4", 1);
        execl(tool, tool, "make", "-", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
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
    MakeRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
        if (run.err.empty()) run.err.assign(buffer, static_cast<std::size_t>(n));
        run.errBytes += static_cast<std::size_t>(n);
    }
    close(err[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

TEST(StatfileMake, HoldsLittleOfAnyCsv) {
    struct Case {
        const char* what;
        std::function<void(const std::function<bool(const std::string&)>&)> feed;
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
        const MakeRun run = makeFrom(c.feed, "memory.DAT");
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.what << ": " << run.err;
        EXPECT_LT(run.errBytes, 300u) << c.what << ": a message that quotes too much";
        EXPECT_LE(run.peakKilobytes, kBoundKilobytes) << c.what;
        unlink("memory.DAT");
    }
}

}  // namespace
