// The statistics pipeline on arbitrary file bytes, bars and parameters.
// First the fast walk alone against its reference form; then BIGORDER and
// ORDER end to end on the same bytes written as the instrument's file, twice
// (a disk read, then a cache hit), against the reference walk and the literal
// field reads.
// Every result slot must be what the rules give, and the guard words around
// the slots must stay as they were.
//
// Input: flags, bar count, parameter 1 and 2 (raw float bits, little-endian),
// the bars' times, then the file's bytes.
//   flags bit 0: the record has no bar array (every bar reads time 0)
//   flags bit 1: bar times are 4 raw bytes each, else 3 bytes: a signed 16-bit
//                day and a signed offset of up to a day in seconds
//   flags bits 2-3: which instrument (and so which market's file)
//   flags bit 4, 5: parameter 1, 2 not supplied
//   flags bit 6: no file at all
//   flags bit 7: the record gives a bar count of 0 or less
#include "daystat/run_directory.h"
#include "fuzz/fuzz_require.h"
#include "hostkit/record_builder.h"
#include "indicators/bigorder.h"
#include "indicators/order.h"
#include "tests/support/literal_fields.h"
#include "tests/support/walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using fuzzing::require;

struct Instrument {
    const char* code;
    std::uint32_t indexFlag;
    const char* file;  // below the run directory
};

const Instrument kInstruments[4] = {
    {"600000", 0, "/data/sh/DAYSTAT/600000.DAT"},
    {"000002", 0, "/data/sz/DAYSTAT/000002.DAT"},
    {"990001", 0, "/data/B$/DAYSTAT/990001.DAT"},
    {"1A0001", 1, "/data/sh/DAYSTAT/000001.DAT"},
};

constexpr std::uint32_t kMaxBars = 64;

struct Input {
    std::uint8_t flags = 0;
    std::uint32_t param[2] = {0, 0};
    std::vector<hostkit::Bar> bars;
    std::int32_t barCount = 0;
    std::vector<std::uint8_t> file;
    data::ByteSpan span() const { return {file.data(), file.size()}; }
};

using data::hostmem::word;

bool parse(const std::uint8_t* data, std::size_t size, Input& in) {
    if (size < 10) return false;
    in.flags = data[0];
    const std::uint32_t count = data[1] % (kMaxBars + 1);
    in.param[0] = word(data + 2);
    in.param[1] = word(data + 6);
    std::size_t at = 10;
    const bool raw = in.flags & 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        hostkit::Bar bar;
        if (raw) {
            if (size - at < 4) return false;
            bar.time = static_cast<std::int32_t>(word(data + at));
            at += 4;
        } else {
            if (size - at < 3) return false;
            const auto day = static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
            const auto offset = static_cast<std::int8_t>(data[at + 2]);
            bar.time = static_cast<std::int32_t>(static_cast<std::uint32_t>(day) * 86400u +
                                                 static_cast<std::uint32_t>(offset * 680));
            at += 3;
        }
        bar.first = static_cast<std::uint32_t>(bar.time) * 2654435761u;  // bytes the walk must not look at
        in.bars.push_back(bar);
    }
    in.barCount = (in.flags & 128) ? -static_cast<std::int32_t>(data[1]) : static_cast<std::int32_t>(count);
    in.file.assign(data + at, data + size);
    return true;
}

hostkit::RecordBuilder recordFor(hostkit::HostMemory& memory, const Input& in) {
    hostkit::RecordBuilder b(memory);
    const Instrument& instrument = kInstruments[(in.flags >> 2) & 3];
    b.code = std::string(instrument.code);
    b.indexFlag = instrument.indexFlag;
    b.bars = in.bars;
    b.nullBars = in.flags & 1;
    b.barCountOverride = in.barCount;
    for (int k = 0; k < 2; ++k)
        if (!(in.flags & (16 << k))) b.params[k] = {in.param[k]};
    return b;
}

// One extractor call: the slot, where the record starts in the file (-1 for
// none), and how many of its bytes it was given.
using Extraction = std::tuple<std::int32_t, std::ptrdiff_t, std::size_t>;

// The bars' times as the walk reads them: none for a count of 0 or less, 0 for
// a bar the host's array does not hold.
std::vector<std::int32_t> timesSeen(const Input& in) {
    std::vector<std::int32_t> times;
    for (std::int32_t i = 0; i < in.barCount; ++i)
        times.push_back((in.flags & 1) ? 0 : in.bars[static_cast<std::size_t>(i)].time);
    return times;
}

// The walk, and the rules for the same record: the same extractor calls with
// the same record bytes, the same slots written.
void checkWalk(hostkit::HostMemory& memory, const Input& in) {
    hostkit::RecordBuilder b = recordFor(memory, in);
    data::HostRecordView view;
    view.attach(b.build());
    std::vector<Extraction> calls;
    testsupport::walkExtracting(view, in.span(), in.barCount, [&](data::ByteSpan rec, std::int32_t slot) {
        calls.emplace_back(slot, rec.size > 0 ? rec.data - in.file.data() : -1, rec.size);
    });
    require(b.guardsIntact(), "walk wrote outside the result slots");
    std::vector<Extraction> ruled;
    std::vector<std::uint32_t> slots(in.bars.size(), hostkit::kUntouched);
    const auto reasons = testsupport::walkReasons(in.file, timesSeen(in));
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        if (reasons[i].zero()) slots[i] = 0;
        if (!reasons[i].paired()) continue;
        const std::size_t size = testsupport::recordBytes(in.file, reasons[i].record).size();
        const std::ptrdiff_t at = size > 0 ? static_cast<std::ptrdiff_t>(6 + 28 * reasons[i].record) : -1;
        ruled.emplace_back(static_cast<std::int32_t>(i), at, size);
    }
    require(calls == ruled, "the walk paired bars and records otherwise than the rules");
    const std::vector<std::uint32_t> written = b.results();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const bool paired = i < reasons.size() && reasons[i].paired();
        if (!paired) require(written[i] == slots[i], "the walk wrote a slot the rules leave or give 0.0");
    }
}

// The slots the indicator must leave: the rules of the walk with the literal field rule.
std::vector<std::uint32_t> expectedSlots(const Input& in, bool accepted, std::optional<testsupport::Field> field) {
    std::vector<std::uint32_t> slots(in.bars.size(), hostkit::kUntouched);
    if (!accepted) return slots;
    const auto reasons = testsupport::walkReasons(in.file, timesSeen(in));
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        if (reasons[i].zero()) slots[i] = 0;
        if (reasons[i].paired() && field)
            slots[i] = testsupport::valueBits(testsupport::recordBytes(in.file, reasons[i].record), *field);
    }
    return slots;
}

std::string& runDirectoryPath() {
    static std::string dir;
    return dir;
}

void removeTree() {
    const std::string& dir = runDirectoryPath();
    for (const auto& instrument : kInstruments) unlink((dir + instrument.file).c_str());
    for (const char* sub : {"/data/sh/DAYSTAT", "/data/sz/DAYSTAT", "/data/B$/DAYSTAT", "/data/sh", "/data/sz",
                            "/data/B$", "/data"})
        rmdir((dir + sub).c_str());
    rmdir(dir.c_str());
}

void makeTree() {
    char dir[] = "/tmp/fuzz-stat-XXXXXX";
    require(mkdtemp(dir) != nullptr, "cannot make a temporary directory");
    runDirectoryPath() = dir;
    for (const char* sub : {"/data", "/data/sh", "/data/sz", "/data/B$", "/data/sh/DAYSTAT", "/data/sz/DAYSTAT",
                            "/data/B$/DAYSTAT"})
        require(mkdir((runDirectoryPath() + sub).c_str(), 0700) == 0, "cannot make the data tree");
    data::initRunDirectory(runDirectoryPath() + "\\host.exe");
    std::atexit(removeTree);
}

// Writes the instrument's file with a last-write time no earlier run used, so
// the cache can never take it for the file it holds.
void placeFile(const Input& in) {
    static std::int64_t clock = 1000000000;
    const std::string path = runDirectoryPath() + kInstruments[(in.flags >> 2) & 3].file;
    unlink(path.c_str());
    if (in.flags & 64) return;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    require(fd >= 0, "cannot write the statistics file");
    require(in.file.empty() || write(fd, in.file.data(), in.file.size()) == static_cast<ssize_t>(in.file.size()),
            "short write of the statistics file");
    close(fd);
    ++clock;
    const struct timespec times[2] = {{clock, 0}, {clock, 0}};
    require(utimensat(AT_FDCWD, path.c_str(), times, 0) == 0, "cannot set the file's time");
}

void checkIndicator(hostkit::HostMemory& memory, const Input& in, std::int32_t (*indicator)(const void*),
                    bool accepted, const std::vector<std::uint32_t>& expected) {
    hostkit::RecordBuilder b = recordFor(memory, in);
    const std::int32_t result = indicator(b.build());
    require(b.guardsIntact(), "indicator wrote outside the result slots");
    require(result == (accepted ? 0 : -1), "wrong return value");
    require(b.results() == expected, "wrong result slots");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hostkit::HostMemory memory(4u << 20);
    static const bool ready = (makeTree(), true);
    (void)ready;
    Input in;
    if (!parse(data, size, in)) return 0;
    memory.reset();
    checkWalk(memory, in);

    placeFile(in);
    const bool accepted = !(in.flags & 64) && in.file.size() >= 34;
    const std::uint32_t p1 = (in.flags & 16) ? 0 : in.param[0];
    const std::uint32_t p2 = (in.flags & 32) ? 0 : in.param[1];
    const auto bigOrder = expectedSlots(in, accepted, testsupport::bigOrderField(p1, p2));
    const auto order = expectedSlots(in, accepted, testsupport::orderField(p1));
    checkIndicator(memory, in, data::BIGORDER, accepted, bigOrder);
    checkIndicator(memory, in, data::ORDER, accepted, order);
    checkIndicator(memory, in, data::BIGORDER, accepted, bigOrder);
    return 0;
}
