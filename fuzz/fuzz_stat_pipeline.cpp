// The statistics pipeline on arbitrary file bytes, bars and parameters.
// First the fast walk alone against the literal one; then BIGORDER and ORDER
// end to end on the same bytes written as the instrument's file, twice (a
// disk read, then a cache hit), against the literal walk and field reads.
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
#include "daystat/align_bars.h"
#include "daystat/run_directory.h"
#include "indicators/bigorder.h"
#include "indicators/order.h"
#include "literal_walk.h"
#include "record_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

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
    literal::Bytes file;
};

std::uint32_t word(const std::uint8_t* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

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

std::vector<std::int32_t> barTimesSeen(const Input& in) {
    std::vector<std::int32_t> times;
    for (const auto& bar : in.bars) times.push_back((in.flags & 1) ? 0 : bar.time);
    return times;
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

// The fast walk, with an extractor that only notes what it was given.
void checkWalk(hostkit::HostMemory& memory, const Input& in, const std::vector<literal::SlotOutcome>& want) {
    hostkit::RecordBuilder b = recordFor(memory, in);
    data::HostRecordView view;
    view.attach(b.build());
    data::BarBuffer bar{};
    const data::ByteSpan file{in.file.data(), in.file.size()};
    std::vector<int> calls(in.bars.size(), 0);
    std::int32_t lastSlot = -1;
    data::alignBars(view, bar, file, in.barCount, [&](data::ByteSpan rec, std::int32_t slot) {
        require(slot > lastSlot && slot < static_cast<std::int32_t>(in.bars.size()), "extractor slot out of order");
        lastSlot = slot;
        const literal::SlotOutcome& w = want[static_cast<std::size_t>(slot)];
        require(w.kind == literal::SlotOutcome::Paired, "extractor called for a bar the rules do not pair");
        const literal::Bytes expected = literal::recordBytes(in.file, w.record);
        require(rec.size == expected.size(), "extractor given the wrong record length");
        if (rec.size > 0)
            require(rec.data == in.file.data() + 6 + 28 * w.record, "extractor given the wrong record");
        ++calls[static_cast<std::size_t>(slot)];
    });
    require(b.guardsIntact(), "walk wrote outside the result slots");
    const auto results = b.results();
    for (std::size_t i = 0; i < want.size(); ++i) {
        const bool paired = want[i].kind == literal::SlotOutcome::Paired;
        require(calls[i] == (paired ? 1 : 0), "extractor not called for a paired bar");
        const std::uint32_t expected = want[i].kind == literal::SlotOutcome::Zero ? 0u : hostkit::kUntouched;
        require(results[i] == expected, "walk wrote a slot the rules leave or missed a 0.0");
    }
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

template <class Indicator, class Value>
void checkIndicator(hostkit::HostMemory& memory, const Input& in, Indicator indicator, bool accepted,
                    const std::vector<literal::SlotOutcome>& walk, Value value) {
    hostkit::RecordBuilder b = recordFor(memory, in);
    const std::int32_t result = indicator(b.build());
    require(b.guardsIntact(), "indicator wrote outside the result slots");
    const auto results = b.results();
    require(result == (accepted ? 0 : -1), "wrong return value");
    for (std::size_t i = 0; i < results.size(); ++i) {
        std::uint32_t expected = hostkit::kUntouched;
        if (accepted && walk[i].kind == literal::SlotOutcome::Zero) expected = 0;
        if (accepted && walk[i].kind == literal::SlotOutcome::Paired) {
            if (auto v = value(literal::recordBytes(in.file, walk[i].record))) expected = *v;
        }
        require(results[i] == expected, "wrong result slot");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hostkit::HostMemory memory(4u << 20);
    static const bool ready = (makeTree(), true);
    (void)ready;
    Input in;
    if (!parse(data, size, in)) return 0;
    memory.reset();
    const auto walk = literal::walk(in.file, barTimesSeen(in), in.barCount);
    checkWalk(memory, in, walk);

    placeFile(in);
    const bool accepted = !(in.flags & 64) && in.file.size() >= 34;
    const std::uint32_t p1 = (in.flags & 16) ? 0 : in.param[0];
    const std::uint32_t p2 = (in.flags & 32) ? 0 : in.param[1];
    const auto bigOrder = [&](const literal::Bytes& rec) -> std::optional<std::uint32_t> {
        if (auto f = literal::bigOrderField(p1, p2)) return literal::bigOrderValue(rec, *f);
        return std::nullopt;
    };
    const auto order = [&](const literal::Bytes& rec) -> std::optional<std::uint32_t> {
        if (auto f = literal::orderField(p1)) return literal::orderValue(rec, *f);
        return std::nullopt;
    };
    checkIndicator(memory, in, data::BIGORDER, accepted, walk, bigOrder);
    checkIndicator(memory, in, data::ORDER, accepted, walk, order);
    checkIndicator(memory, in, data::BIGORDER, accepted, walk, bigOrder);
    return 0;
}
