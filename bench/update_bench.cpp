// update_bench: statfile update of a whole market's tree, one day added to
// every file, against the floor of the same run: every file read, written
// whole beside itself, one flush, and renamed into place. Both run in this
// process through the tools' own seam, in turn, and the best round of each
// counts. One line:
//   ratio update = R (update X s, floor Y s; N files of M records, one day added to each)
// --short makes a small tree and only checks what the update left.
#include "daystat/day_stat_file.h"
#include "tools/common/civil_date.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/update_run.h"
#include "tools/statfile/update_sources.h"
#include "tools/system/file_calls.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using toolsystem::fileCalls;

constexpr std::int32_t kFirstDay = 10000;  // 1997-05-19

struct Options {
    unsigned instruments = 5000, records = 2500, rounds = 3;
    bool shortRun = false;
    std::string dir = "update_bench_tree";
};

std::string codeOf(unsigned i) { return std::to_string(600000 + i); }

std::string pathOf(const std::string& root, unsigned i) {
    return toolcommon::joinPath(toolcommon::joinPath(toolcommon::joinPath(toolcommon::joinPath(root, "data"), "sh"), "DAYSTAT"),
                                codeOf(i) + ".DAT");
}

void fail(const std::string& what) { throw std::runtime_error(what); }

void check(toolsystem::SysError e, const std::string& what) {
    if (e) fail(what + ": " + toolsystem::errorText(e));
}

// Record n of instrument i: its day and values that differ from record to record.
void putRecord(std::vector<std::uint8_t>& file, unsigned i, std::int32_t day) {
    std::uint8_t r[28] = {};
    r[0] = static_cast<std::uint8_t>(day);
    r[1] = static_cast<std::uint8_t>(day >> 8);
    for (int k = 2; k < 20; ++k) r[k] = static_cast<std::uint8_t>(day * 31 + i * 7 + k);
    file.insert(file.end(), r, r + 28);
}

void makeTree(const std::string& root, const Options& o) {
    std::filesystem::create_directories(std::filesystem::u8path(toolcommon::joinPath(root, "data/sh/DAYSTAT")));
    for (unsigned i = 0; i < o.instruments; ++i) {
        std::vector<std::uint8_t> file(6, 0);
        for (unsigned n = 0; n < o.records; ++n) putRecord(file, i, kFirstDay + static_cast<std::int32_t>(n));
        toolcommon::writeFileAtomically(pathOf(root, i), file);
    }
}

// The market's CSV of one day, a row an instrument, the values putRecord gives.
std::string writeDayCsv(const std::string& dir, const Options& o, std::int32_t day) {
    std::string text = "code,date,orderValue1,orderValue2,bigOrder11,bigOrder12,bigOrder13,bigOrder21,bigOrder22,bigOrder23\n";
    for (unsigned i = 0; i < o.instruments; ++i) {
        std::vector<std::uint8_t> r;
        putRecord(r, i, day);
        const auto field = [&](data::StatField f) { return std::to_string(data::readField(data::spanOf(r), f)); };
        text += codeOf(i) + "," + toolcommon::formatIsoDate(day);
        for (data::StatField f : {data::field::orderValue1, data::field::orderValue2, data::field::bigOrder11, data::field::bigOrder12,
                                  data::field::bigOrder13, data::field::bigOrder21, data::field::bigOrder22, data::field::bigOrder23})
            text += "," + field(f);
        text += "\n";
    }
    const std::string path = toolcommon::joinPath(dir, "day-" + std::to_string(day) + ".csv");
    toolcommon::writeFileAtomically(path, text);
    return path;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The floor: each file read whole and written beside itself, one flush of
// them all (each file's own where the system flushes no file system at
// once), then each renamed over itself.
double floorRun(const std::string& root, const Options& o) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> temps;
    for (unsigned i = 0; i < o.instruments; ++i) {
        const std::string path = pathOf(root, i);
        const std::vector<std::uint8_t> bytes = toolcommon::readFileBytes(path);
        temps.push_back(path + ".floor");
        toolsystem::Handle h;
        check(fileCalls.createNew(temps.back(), h), "cannot make " + temps.back());
        check(fileCalls.write(h, bytes.data(), bytes.size()), "cannot write " + temps.back());
        if (!toolsystem::kFlushesVolume) check(fileCalls.flush(h), "cannot flush " + temps.back());
        check(fileCalls.close(h), "cannot close " + temps.back());
    }
    if (toolsystem::kFlushesVolume) check(fileCalls.flushVolume(root), "cannot flush " + root);
    for (unsigned i = 0; i < o.instruments; ++i) check(fileCalls.replace(temps[i], pathOf(root, i)), "cannot rename " + temps[i]);
    return seconds(start);
}

// The update of day, through the code statfile update runs; its outcomes checked.
double updateRun(const std::string& root, const std::string& csv, const Options& o, statfile::FileOutcome::State want) {
    const auto start = std::chrono::steady_clock::now();
    const statfile::UpdateSources sources = statfile::readUpdateSources({csv}, false);
    unsigned wrong = 0;
    const statfile::UpdateTally tally = statfile::updateTree(
        root, sources, {false, statfile::kDefaultLockWait},
        [&](const statfile::FileOutcome& f) { wrong += f.state != want; }, [](const std::string&) {});
    const double took = seconds(start);
    if (wrong || tally.updated + tally.unchanged != o.instruments)
        fail("the update of " + csv + " left " + std::to_string(wrong) + " files otherwise than expected");
    return took;
}

// Every file holds its records and the days added, in order.
void checkTree(const std::string& root, const Options& o, unsigned added) {
    for (unsigned i = 0; i < o.instruments; ++i) {
        const std::vector<std::uint8_t> bytes = toolcommon::readFileBytes(pathOf(root, i));
        std::vector<std::uint8_t> want(6, 0);
        for (unsigned n = 0; n < o.records + added; ++n) putRecord(want, i, kFirstDay + static_cast<std::int32_t>(n));
        if (bytes != want) fail(pathOf(root, i) + " does not hold its days and the ones added");
    }
}

Options parse(int argc, char** argv) {
    Options o;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const auto number = [&] { return a + 1 < argc ? static_cast<unsigned>(std::strtoul(argv[++a], nullptr, 10)) : 0u; };
        if (arg == "--short") {
            o.shortRun = true;
            o.instruments = 20;
            o.records = 30;
            o.rounds = 1;
        } else if (arg == "--instruments") {
            o.instruments = number();
        } else if (arg == "--records") {
            o.records = number();
        } else if (arg == "--rounds") {
            o.rounds = number();
        } else if (arg == "--dir" && a + 1 < argc) {
            o.dir = argv[++a];
        } else {
            fail("usage: update_bench [--short] [--instruments N] [--records M] [--rounds R] [--dir DIR]");
        }
    }
    if (!o.instruments || !o.records || !o.rounds) fail("--instruments, --records and --rounds take a number above 0");
    return o;
}

int run(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const std::string root = toolcommon::joinPath(o.dir, "host");
    std::filesystem::remove_all(std::filesystem::u8path(o.dir));
    makeTree(root, o);
    double bestUpdate = 1e30, bestFloor = 1e30;
    for (unsigned r = 0; r < o.rounds; ++r) {
        const std::int32_t day = kFirstDay + static_cast<std::int32_t>(o.records + r);
        const std::string csv = writeDayCsv(o.dir, o, day);
        bestFloor = std::min(bestFloor, floorRun(root, o));
        // The floor dated every file this second, and the update would wait for
        // the next one, as the plug-in's cache needs it to: wait here, untimed,
        // as a day's update finds yesterday's files.
        const std::int64_t now = fileCalls.now();
        fileCalls.sleepMs(static_cast<unsigned>((1000000000 - now % 1000000000) / 1000000 + 10));
        bestUpdate = std::min(bestUpdate, updateRun(root, csv, o, statfile::FileOutcome::State::Updated));
        checkTree(root, o, r + 1);
        // Run again, the update changes nothing.
        if (r == 0) updateRun(root, csv, o, statfile::FileOutcome::State::Unchanged);
    }
    std::filesystem::remove_all(std::filesystem::u8path(o.dir));
    if (o.shortRun) {
        std::printf("update_bench: %u files updated and checked\n", o.instruments);
        return 0;
    }
    std::printf("ratio update = %.3f (update %.3f s, floor %.3f s; %u files of %u records, one day added to each)\n",
                bestUpdate / bestFloor, bestUpdate, bestFloor, o.instruments, o.records);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "update_bench: %s\n", e.what());
        return 1;
    }
}
