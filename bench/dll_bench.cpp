// Times the exports of DATA.dll, called as the host calls them, against the
// floor of each case: the Win32 calls the case cannot do without and one plain
// pass over its data, made directly in the same run. Prints one line per case:
//   ratio CASE = R (call X us, floor Y us)
// screen_tool compares datahost's screen with the DLL's own calls: the floor
// there is ORDER's call on a miss.
// The data tree lives below this program's own directory, where the DLL looks
// for it; the program makes it and removes it. --short runs each case a few
// times and checks only that the calls give the expected results.
#include "daystat/civil_days.h"
#include "hostkit/dll_client.h"
#include "hostkit/record_builder.h"
#include "hostkit/win_thread.h"
#include "platform/platform.h"
#include "platform/win32/stamp_lookup.h"
#include "platform/win32/system_calls.h"
#include "tools/common/plugin_rules.h"
#include "tools/datahost/host_calls.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kFirstDay = 3000;  // 1978-03-20
using data::kSecondsPerDay;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kRecordSize = 28;

std::uint32_t load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t load16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::string exeDirectory() {
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) throw std::runtime_error("cannot tell this program's path");
    std::string path(buffer, n);
    return path.substr(0, path.find_last_of('\\'));
}

// Trading days: Monday to Friday (day 0, 1970-01-01, was a Thursday). Bar
// times are signed 32-bit seconds, so 25,000 distinct days would run past
// 2038: a chart that long gives each day two bars and two records, which the
// walk pairs one by one just as it pairs distinct days.
std::vector<std::int32_t> tradingDays(std::size_t count) {
    const std::size_t perDay = count > 10000 ? 2 : 1;
    std::vector<std::int32_t> days;
    for (std::int32_t d = kFirstDay; days.size() < count; ++d)
        if ((d + 3) % 7 < 5)
            for (std::size_t k = 0; k < perDay && days.size() < count; ++k) days.push_back(d);
    return days;
}

// A statistics file: header, then one record per day, its fields drawn from seed.
Bytes statFile(const std::vector<std::int32_t>& days, std::uint32_t seed) {
    Bytes b(kHeaderSize + kRecordSize * days.size());
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t n = 0; n < days.size(); ++n) {
        std::uint8_t* r = b.data() + kHeaderSize + kRecordSize * n;
        r[0] = static_cast<std::uint8_t>(days[n]);
        r[1] = static_cast<std::uint8_t>(days[n] >> 8);
        for (std::size_t k = 2; k < kRecordSize; ++k) {
            x = x * 1103515245u + 12345u;
            r[k] = static_cast<std::uint8_t>(x >> 16);
        }
    }
    return b;
}

// The statistics directory below this program, made on construction and
// removed, with every file written into it, on destruction.
class DataTree {
public:
    explicit DataTree(const std::string& root) {
        for (const char* part : {"\\data", "\\data\\sh", "\\data\\sh\\DAYSTAT"}) {
            const std::string dir = root + part;
            if (CreateDirectoryA(dir.c_str(), nullptr))
                dirs_.push_back(dir);
            else if (GetLastError() != ERROR_ALREADY_EXISTS)
                throw std::runtime_error("cannot make " + dir);
        }
        statDir_ = root + "\\data\\sh\\DAYSTAT\\";
    }
    ~DataTree() {
        for (const auto& f : files_) DeleteFileA(f.c_str());
        for (auto d = dirs_.rbegin(); d != dirs_.rend(); ++d) RemoveDirectoryA(d->c_str());
    }
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    std::string pathOf(const std::string& code) const { return statDir_ + code + ".DAT"; }

    std::string write(const std::string& code, const Bytes& bytes) {
        const std::string path = pathOf(code);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
        files_.push_back(path);
        DWORD done = 0;
        const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        CloseHandle(h);
        if (!ok || done != bytes.size()) throw std::runtime_error("cannot write " + path);
        return path;
    }

private:
    std::string statDir_;
    std::vector<std::string> dirs_;
    std::vector<std::string> files_;
};

class Clock {
public:
    Clock() {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        perMicrosecond_ = static_cast<double>(f.QuadPart) / 1e6;
    }
    static std::int64_t now() {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return t.QuadPart;
    }
    double microseconds(std::int64_t ticks) const { return static_cast<double>(ticks) / perMicrosecond_; }

private:
    double perMicrosecond_;
};

struct Settings {
    bool shortRun = false;
};

// Calls of one function in batches of about 2 ms (one call in the short run).
class Batch {
public:
    Batch(const Settings& s, const Clock& clock, std::function<void()> f) : clock_(clock), f_(std::move(f)) {
        f_();  // warm the statistics cache, the page cache and the heap
        size_ = 1;
        if (!s.shortRun) size_ = static_cast<int>(std::clamp(2000.0 / std::max(run(), 1e-3), 1.0, 1e6));
    }
    // Microseconds per call.
    double run() const {
        const std::int64_t start = Clock::now();
        for (int k = 0; k < size_; ++k) f_();
        return clock_.microseconds(Clock::now() - start) / size_;
    }

private:
    const Clock& clock_;
    std::function<void()> f_;
    int size_;
};

int rounds(const Settings& s) { return s.shortRun ? 1 : 200; }

struct Timing {
    double call;   // microseconds per call
    double floor;
};

// Batches of call and floor in turn, so that whatever slows the machine down
// meets both alike; each side keeps its fastest batch.
Timing measure(const Settings& s, const Clock& clock, std::function<void()> call, std::function<void()> floor) {
    const Batch calls(s, clock, std::move(call)), floors(s, clock, std::move(floor));
    Timing best{1e300, 1e300};
    for (int r = 0; r < rounds(s); ++r) {
        best.call = std::min(best.call, calls.run());
        best.floor = std::min(best.floor, floors.run());
    }
    return best;
}

void report(const char* name, double call, double floor) {
    std::printf("ratio %s = %.3f (call %.3f us, floor %.3f us)\n", name, call / floor, call, floor);
    std::fflush(stdout);
}

void expect(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("unexpected result: " + what);
}

// What the floor's pass leaves; kept where the compiler must assume it is read.
volatile std::uint32_t floorSink;

extern "C" NTSYSAPI NTSTATUS NTAPI NtQueryFullAttributesFile(POBJECT_ATTRIBUTES name,
                                                              PFILE_NETWORK_OPEN_INFORMATION out);

// The cheapest lookup of a file's last-write time.
void stampFloor(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) floorSink = a.ftLastWriteTime.dwLowDateTime;
}

// One pass over the bars, each paired with the record at its own index: the
// walk with nothing to decide.
void barPassFloor(const std::uint8_t* bars, const Bytes& file, std::int32_t count, std::uint32_t* out) {
    const std::uint8_t* r = file.data() + kHeaderSize;
    const std::uint8_t* end = file.data() + file.size();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t day = static_cast<std::int32_t>(load32(bars + 32 * i)) / kSecondsPerDay;
        std::uint32_t v = 0;
        if (r + kRecordSize <= end && static_cast<std::int32_t>(load16(r)) == day) {
            v = load16(r + 10);
            r += kRecordSize;
        }
        out[i] = v;
    }
}

// The cheapest whole-file read: one ReadFile into a buffer already large enough.
void readFloor(const std::string& path, Bytes& buffer) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD got = 0;
    if (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) floorSink = got;
    CloseHandle(h);
}

// A daily chart of bars on the given days, for one instrument.
struct Chart {
    hostkit::HostMemory memory{8u << 20};
    hostkit::RecordBuilder builder{memory};
    data::HostCalcRecord* record = nullptr;

    Chart(const std::string& code, const std::vector<std::int32_t>& days, int param1, int param2) {
        builder.code = code;
        for (std::int32_t d : days) {
            hostkit::Bar bar;
            bar.time = d * kSecondsPerDay;
            builder.bars.push_back(bar);
        }
        builder.setParam(1, static_cast<float>(param1));
        builder.setParam(2, static_cast<float>(param2));
        record = builder.build();
    }
    const std::uint8_t* bars() const {
        return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(record->bars));
    }
    std::int32_t barCount() const { return record->barCount; }
};

// The BIGORDER value of bar i when it has record i of file: bigOrder12 / 1000.
// what names the chart, for the message.
void expectBigOrder(const Chart& chart, const Bytes& file, std::size_t i, const std::string& what) {
    const std::uint32_t bits = chart.builder.results().at(i);
    const float expected = static_cast<float>(load16(file.data() + kHeaderSize + kRecordSize * i + 10) / 1000.0);
    expect(bits == hostkit::floatBits(expected), "BIGORDER slot " + std::to_string(i) + " of " + what);
}

// Repeated BIGORDER calls for one instrument, every one a cache hit, against
// the stamp lookup and one pass over the bars.
Timing refreshCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll, DataTree& tree, std::size_t count,
                    const std::string& code) {
    const auto days = tradingDays(count);
    const Bytes file = statFile(days, 1);
    const std::string path = tree.write(code, file);
    Chart chart(code, days, 1, 2);
    std::vector<std::uint32_t> floorOut(count);
    const Timing t = measure(
        s, clock, [&] { expect(dll.bigOrder(chart.record) == 0, "BIGORDER returned non-zero"); },
        [&] {
            stampFloor(path);
            barPassFloor(chart.bars(), file, chart.barCount(), floorOut.data());
        });
    const std::string what = "the " + std::to_string(count) + "-bar refresh";
    expectBigOrder(chart, file, 0, what);
    expectBigOrder(chart, file, count - 1, what);
    return t;
}

// datahost's screen over the same tree, in this process: the listing of the
// tree, and for each instrument its file read for the days, the record laid
// out and the call through the thunk, against ORDER's own call on a miss.
// Both are timed alike: batches of 25 instruments in turn, the fastest batch
// of each kept, and the listing, timed whole, shared out over the tree's files
// (the refresh cases' few among them).
void screenToolCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll, const std::function<void()>& dllCall) {
    const std::string dir = exeDirectory();
    datahost::ScreenRequest request;
    request.which = toolcommon::Indicator::Order;
    request.params[0] = hostkit::floatBits(1);
    toolcommon::setRunDirectory(dir + "\\dll_bench.exe");
    double listing = 1e300;
    std::vector<datahost::ScreenTarget> targets;
    for (int r = 0; r < 3; ++r) {
        const std::int64_t start = Clock::now();
        targets = datahost::screenTargets(dir + "\\data", {"sh"});
        listing = std::min(listing, clock.microseconds(Clock::now() - start));
    }
    constexpr std::size_t kBatch = 25;
    double tool = 1e300, call = 1e300;
    std::size_t next = 0;
    for (int r = 0; r < rounds(s); ++r) {
        std::int64_t start = Clock::now();
        for (std::size_t k = 0; k < kBatch; ++k) dllCall();
        call = std::min(call, clock.microseconds(Clock::now() - start) / kBatch);
        const std::size_t end = std::min(next + kBatch, targets.size());
        const std::vector<datahost::ScreenTarget> batch(targets.begin() + static_cast<std::ptrdiff_t>(next),
                                                        targets.begin() + static_cast<std::ptrdiff_t>(end));
        start = Clock::now();
        const auto rows = datahost::screenCalls(dll, batch, request, [](std::size_t) {});
        tool = std::min(tool, clock.microseconds(Clock::now() - start) / static_cast<double>(batch.size()));
        expect(rows.size() == batch.size() && !rows.back().value.empty(), "screen rows");
        next = end == targets.size() ? 0 : end;
    }
    report("screen_tool", tool + listing / static_cast<double>(targets.size()), call);
}

// ORDER over many instruments in turn, every call a miss, against the stamp
// lookup and the whole-file read; and against those and one pass over the
// bars and the bytes just read, which is all a miss has to do.
void screenCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll, DataTree& tree) {
    const std::size_t instruments = s.shortRun ? 20 : 2000;
    const auto days = tradingDays(2500);
    std::vector<std::string> codes, paths;
    for (std::size_t k = 0; k < instruments; ++k) {
        codes.push_back(std::to_string(601000 + k));
        paths.push_back(tree.write(codes.back(), statFile(days, static_cast<std::uint32_t>(100 + k))));
    }
    const Bytes lastFile = statFile(days, static_cast<std::uint32_t>(100 + instruments - 1));
    Chart chart(codes[0], days, 1, 0);
    hostkit::HostMemory codeMemory(1u << 20);
    std::vector<std::uint32_t> codeAddress;
    for (const auto& c : codes) {
        char* text = static_cast<char*>(codeMemory.allocate(c.size() + 1));
        std::memcpy(text, c.c_str(), c.size() + 1);
        codeAddress.push_back(hostkit::HostMemory::addressOf(text));
    }
    Bytes buffer(kHeaderSize + kRecordSize * days.size() + 1);
    std::size_t nextCall = 0;
    const auto call = [&] {
        chart.record->instrumentCode = codeAddress[nextCall];
        expect(dll.order(chart.record) == 0, "ORDER returned non-zero");
        nextCall = (nextCall + 1) % instruments;
    };
    std::vector<std::uint32_t> floorOut(days.size());
    std::size_t nextFloor = 0;
    const auto floor = [&](bool withPass) {
        stampFloor(paths[nextFloor]);
        readFloor(paths[nextFloor], buffer);
        if (withPass) barPassFloor(chart.bars(), buffer, chart.barCount(), floorOut.data());
        nextFloor = (nextFloor + 1) % instruments;
    };
    const Timing t = measure(s, clock, call, [&] { floor(false); });
    const Timing withPass = measure(s, clock, call, [&] { floor(true); });
    // The last instrument's bar 1 gets its record 0's orderValue1, unscaled.
    chart.record->instrumentCode = codeAddress[instruments - 1];
    expect(dll.order(chart.record) == 0, "ORDER returned non-zero");
    const std::uint8_t* v = lastFile.data() + kHeaderSize + 2;
    const auto value = static_cast<float>(v[0] | v[1] << 8 | v[2] << 16);
    expect(chart.builder.results().at(0) == hostkit::floatBits(value), "ORDER slot 0");
    report("screen", t.call, t.floor);
    report("screen_with_pass", withPass.call, withPass.floor);
    screenToolCase(s, clock, dll, call);
}

// 2,500 bars of which the last 2,000 lie past the end of 500 records, against
// the refresh call of 2,500 bars and records. The two charts have different
// files, so each is called through a DLL of its own, whose cache keeps it.
void pastEndCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll, hostkit::DataDll& other,
                 DataTree& tree) {
    const auto days = tradingDays(2500);
    const std::vector<std::int32_t> recordDays(days.begin(), days.begin() + 500);
    const Bytes file = statFile(recordDays, 2);
    tree.write("600010", file);
    Chart chart("600010", days, 1, 2);
    tree.write("600011", statFile(days, 3));
    Chart refresh("600011", days, 1, 2);
    const Timing t = measure(
        s, clock, [&] { expect(dll.bigOrder(chart.record) == 0, "BIGORDER returned non-zero"); },
        [&] { expect(other.bigOrder(refresh.record) == 0, "BIGORDER returned non-zero"); });
    expectBigOrder(chart, file, 499, "the chart past the end");
    expect(chart.builder.results().at(500) == hostkit::kUntouched, "a bar past the end was written");
    report("past_end", t.call, t.floor);
}

// Key-value text of size bytes with double-byte characters (code page 936),
// the wanted pair near the end.
std::string textOfSize(std::size_t size) {
    const std::string tail = "Result=42;END";
    const std::string unit = "\xC3\xFB\xB3\xC6=Alpha;code=600000;\xC0\xE0\xB1\xF0=B;";
    std::string text;
    while (text.size() + unit.size() + tail.size() <= size) text += unit;
    text.append(size - tail.size() - text.size(), 'x');
    text += tail;
    return text;
}

// The text export against one plain pass over the same text, byte by byte,
// looking for the begin marker's first letter in either case.
void textCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll, const char* name, std::size_t size) {
    const std::string text = textOfSize(size);
    const char* source = text.c_str();
    const unsigned char first = 'r';
    const Timing t = measure(
        s, clock,
        [&] {
            const char* r = dll.textBetween(source, "result=", ";", nullptr);
            expect(r && std::strcmp(r, "42") == 0, "text export");
        },
        [&] {
            std::uint32_t hits = 0;
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(source); *p; ++p)
                hits += (*p | 0x20) == first;
            floorSink = hits;
        });
    report(name, t.call, t.floor);
}

// Calls per second of n threads, each calling call(thread index) in a loop for
// about ms milliseconds, started together. Each thread makes at least one
// call, so that what the calls leave can be checked after: on a loaded
// machine a thread may not run at all before the time is up.
double throughput(const Clock& clock, int n, const std::function<void(int)>& call, double ms) {
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::int64_t> calls(static_cast<std::size_t>(n)), ticks(static_cast<std::size_t>(n));
    std::vector<std::unique_ptr<hostkit::Thread>> threads;
    for (int t = 0; t < n; ++t)
        threads.push_back(std::make_unique<hostkit::Thread>([&, t] {
            while (!go.load()) {
            }
            const std::int64_t start = Clock::now();
            std::int64_t k = 0;
            do {
                call(t);
                ++k;
            } while (!stop.load(std::memory_order_relaxed));
            calls[static_cast<std::size_t>(t)] = k;
            ticks[static_cast<std::size_t>(t)] = Clock::now() - start;
        }));
    go = true;
    Sleep(static_cast<DWORD>(ms));
    stop = true;
    for (auto& t : threads) t->join();
    double rate = 0;
    for (int t = 0; t < n; ++t)
        rate += static_cast<double>(calls[static_cast<std::size_t>(t)]) /
                std::max(clock.microseconds(ticks[static_cast<std::size_t>(t)]), 1.0);
    return rate * 1e6;
}

// The threads a host would call from: as many as the processors, at most 8.
int hostThreads() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(std::clamp<DWORD>(info.dwNumberOfProcessors, 1, 8));
}

// The throughput of T threads against T times that of one, from rounds of
// each in turn, each side keeping its best; gives the number of threads.
int threadsCase(const Settings& s, const Clock& clock, const char* name, const std::function<void(int)>& call) {
    const int threads = s.shortRun ? 2 : hostThreads();
    const double ms = s.shortRun ? 20 : 150;
    double one = 0, many = 0;
    for (int r = 0; r < (s.shortRun ? 1 : 5); ++r) {
        one = std::max(one, throughput(clock, 1, call, ms));
        many = std::max(many, throughput(clock, threads, call, ms));
    }
    std::printf("ratio %s = %.3f (%d threads %.3f M calls/s, one thread %.3f M calls/s)\n", name,
                many / (threads * one), threads, many / 1e6, one / 1e6);
    std::fflush(stdout);
    return threads;
}

// The lookup a hit makes for a plain path: the native attribute query, past
// the Win32 layer's path rewriting and its lock.
class NativeStamp {
public:
    explicit NativeStamp(const std::string& path) {
        const std::string native = "\\??\\" + path;
        name_.resize(native.size());
        name_.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, native.data(),
                                                                  static_cast<int>(native.size()), &name_[0],
                                                                  static_cast<int>(name_.size()))));
    }
    void operator()() const {
        UNICODE_STRING name;
        name.Buffer = const_cast<wchar_t*>(name_.c_str());
        name.Length = name.MaximumLength = static_cast<USHORT>(name_.size() * sizeof(wchar_t));
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
        FILE_NETWORK_OPEN_INFORMATION found;
        expect(NtQueryFullAttributesFile(&attributes, &found) >= 0, "native lookup of the file");
        floorSink = found.LastWriteTime.LowPart;
    }

private:
    std::wstring name_;
};

// 2,500-bar hits for one instrument, each thread with a chart of its own; and
// what bounds them: the same threads each making the hit's lookup of the one
// file and the plain pass over its chart.
void threadsHitCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll, DataTree& tree) {
    const auto days = tradingDays(2500);
    const Bytes file = statFile(days, 4);
    const NativeStamp stamp(tree.write("600012", file));
    std::vector<std::unique_ptr<Chart>> charts;
    for (int t = 0; t < 8; ++t) charts.push_back(std::make_unique<Chart>("600012", days, 1, 2));
    const int threads = threadsCase(s, clock, "threads_hit", [&](int t) {
        expect(dll.bigOrder(charts[static_cast<std::size_t>(t)]->record) == 0, "BIGORDER returned non-zero");
    });
    for (int t = 0; t < threads; ++t)
        expectBigOrder(*charts[static_cast<std::size_t>(t)], file, days.size() - 1,
                       "thread " + std::to_string(t) + "'s chart");
    std::vector<std::vector<std::uint32_t>> out(8, std::vector<std::uint32_t>(days.size()));
    threadsCase(s, clock, "threads_hit_floor", [&](int t) {
        const Chart& chart = *charts[static_cast<std::size_t>(t)];
        stamp();
        barPassFloor(chart.bars(), file, chart.barCount(), out[static_cast<std::size_t>(t)].data());
    });
}

// The seam's stamp lookup of one plain path by each of its routes, built into
// this program as DATA.dll builds it: the native query, which skips the Win32
// layer's path rewriting, against the Win32 layer's own query, on one thread
// and on T threads, each route with the whole table but its route alike.
void stampRouteCase(const Settings& s, const Clock& clock, DataTree& tree) {
    using data::platform::systemCalls;
    const std::string path = tree.write("600013", statFile(tradingDays(250), 5));
    auto lookUp = [&path] {
        data::platform::LocalTime t;
        expect(data::platform::lastWriteLocalTime(path.c_str(), t), "stamp lookup");
        floorSink = static_cast<std::uint32_t>(t.second);
    };
    auto by = [&](data::platform::AttributeLookup route) {
        return [&, route] {
            systemCalls.lookUpAttributes = route;
            lookUp();
        };
    };
    const Timing t = measure(s, clock, by(data::platform::nativeFirstLookup), by(data::platform::win32Lookup));
    report("stamp_native", t.call, t.floor);
    // The route is set before the threads start, which then only read it.
    const int threads = s.shortRun ? 2 : hostThreads();
    const double ms = s.shortRun ? 20 : 150;
    double native = 0, win32 = 0;
    for (int r = 0; r < (s.shortRun ? 1 : 5); ++r) {
        systemCalls.lookUpAttributes = data::platform::nativeFirstLookup;
        native = std::max(native, throughput(clock, threads, [&](int) { lookUp(); }, ms));
        systemCalls.lookUpAttributes = data::platform::win32Lookup;
        win32 = std::max(win32, throughput(clock, threads, [&](int) { lookUp(); }, ms));
    }
    systemCalls.lookUpAttributes = data::platform::nativeFirstLookup;
    std::printf("ratio stamp_native_threads = %.3f (%d threads: native %.3f M lookups/s, Win32 %.3f M lookups/s)\n",
                native / win32, threads, native / 1e6, win32 / 1e6);
    std::fflush(stdout);
}

// The text export on the 64-byte text.
void threadsTextCase(const Settings& s, const Clock& clock, hostkit::DataDll& dll) {
    const std::string text = textOfSize(64);
    threadsCase(s, clock, "threads_text", [&](int) {
        const char* r = dll.textBetween(text.c_str(), "result=", ";", nullptr);
        expect(r && std::strcmp(r, "42") == 0, "text export");
    });
}

// A copy of a file, deleted with this object.
class FileCopy {
public:
    FileCopy(const std::string& from, std::string to) : path_(std::move(to)) {
        if (!CopyFileA(from.c_str(), path_.c_str(), FALSE)) throw std::runtime_error("cannot copy " + from);
    }
    ~FileCopy() { DeleteFileA(path_.c_str()); }
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

int run(const Settings& s) {
    const std::string dir = exeDirectory();
    hostkit::DataDll dll(dir + "\\DATA.dll");
    const FileCopy copy(dir + "\\DATA.dll", dir + "\\DATA-copy.dll");
    hostkit::DataDll other(copy.path());
    DataTree tree(dir);
    const Clock clock;

    const Timing small = refreshCase(s, clock, dll, tree, 250, "600001");
    const Timing refresh = refreshCase(s, clock, dll, tree, 2500, "600002");
    const Timing large = refreshCase(s, clock, dll, tree, 25000, "600003");
    report("refresh", refresh.call, refresh.floor);
    screenCase(s, clock, dll, tree);
    pastEndCase(s, clock, dll, other, tree);
    report("refresh_250", small.call, small.floor);
    report("refresh_25000", large.call, large.floor);
    // 25,000 bars against 2,500: linear growth is 10, the target at most 10.5.
    report("scale", large.call, refresh.call);
    textCase(s, clock, dll, "text_64", 64);
    textCase(s, clock, dll, "text", 64 * 1024);
    threadsHitCase(s, clock, dll, tree);
    threadsTextCase(s, clock, dll);
    stampRouteCase(s, clock, tree);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            s.shortRun = true;
        } else {
            std::fprintf(stderr, "usage: dll_bench [--short]\n");
            return 2;
        }
    }
    try {
        return run(s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dll_bench: %s\n", e.what());
        return 1;
    }
}
