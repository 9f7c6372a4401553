// Micro-benchmarks of the portable core, for profiling: the walk as BIGORDER
// and ORDER write their fields, field reads, the text search and the float
// conversion. Build without sanitizers for figures that mean anything.
#include "daystat/day_stat_file.h"
#include "host/float_conversion.h"
#include "hostkit/record_builder.h"
#include "indicators/stat_indicator.h"
#include "textutil/text_between.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using data::ByteSpan;

// A chart of n bars and a statistics file with one record for each bar, two to
// a day (25,000 distinct days would run past what a bar's time can hold); the
// walk pairs them one by one as it pairs distinct days.
struct Chart {
    hostkit::HostMemory memory{64u << 20};
    hostkit::RecordBuilder builder{memory};
    data::HostRecordView view;
    std::vector<std::uint8_t> file;
    data::InstrumentStats stats;

    explicit Chart(std::size_t n) {
        file.assign(6, 0);
        std::uint32_t x = 12345;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t day = 3000 + static_cast<std::int32_t>(i / 2);
            hostkit::Bar bar;
            bar.time = day * 86400;
            builder.bars.push_back(bar);
            std::uint8_t record[28];
            record[0] = static_cast<std::uint8_t>(day);
            record[1] = static_cast<std::uint8_t>(day >> 8);
            for (int k = 2; k < 28; ++k) {
                x = x * 1103515245u + 12345u;
                record[k] = static_cast<std::uint8_t>(x >> 16);
            }
            file.insert(file.end(), record, record + 28);
        }
        view.attach(builder.build());
        // The accepted file, in the shared block a call holds.
        stats.file.bytes = data::SharedBytes::allocate(file.size());
        if (stats.file.bytes.size() != file.size()) throw std::bad_alloc();
        std::memcpy(stats.file.bytes.writableData(), file.data(), file.size());
    }
};

// The walk and the writes of BIGORDER (a 16-bit field / 1000) and ORDER (a
// 24-bit field unscaled) as the indicators make them, with the field chosen
// or, for a parameter that chooses none, without.
template <int Width, std::uint32_t Denominator>
void walk(benchmark::State& state, const std::optional<data::StatField>& chosen) {
    Chart chart(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        data::writeStatField<Width, Denominator>(chart.view, chart.stats, chart.view.barCount(), chosen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WalkBigOrder(benchmark::State& state) { walk<2, 1000>(state, data::field::bigOrder12); }
void BM_WalkOrder(benchmark::State& state) { walk<3, 1>(state, data::field::orderValue1); }
template <int Width, std::uint32_t Denominator>
void BM_WalkNothingChosen(benchmark::State& state) {
    walk<Width, Denominator>(state, std::nullopt);
}

BENCHMARK(BM_WalkBigOrder)->Arg(250)->Arg(2500)->Arg(25000);
BENCHMARK(BM_WalkOrder)->Arg(250)->Arg(2500)->Arg(25000);
BENCHMARK_TEMPLATE(BM_WalkNothingChosen, 2, 1000)->Arg(2500);
BENCHMARK_TEMPLATE(BM_WalkNothingChosen, 3, 1)->Arg(2500);

// Every field of every record, whole records and the cut-short end alike.
void BM_ReadField(benchmark::State& state) {
    Chart chart(2500);
    const ByteSpan file{chart.file.data(), chart.file.size() - 13};
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (std::uint64_t at = 0; at < chart.file.size(); at += 2)
            sum += static_cast<std::uint32_t>(data::readField(file, at, 2 + static_cast<int>(at & 1)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chart.file.size()));
}
BENCHMARK(BM_ReadField);

// The module's one float conversion, in the runs of 512 values the walk hands it.
void BM_StoreQuotients(benchmark::State& state) {
    const auto denominator = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint32_t> values(65536);
    for (std::uint32_t v = 0; v < values.size(); ++v) values[v] = v;
    std::vector<std::uint8_t> out(4 * values.size());
    for (auto _ : state) {
        for (std::size_t at = 0; at < values.size(); at += 512)
            data::storeQuotients(values.data() + at, 512, denominator, out.data() + 4 * at);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_StoreQuotients)->Arg(1)->Arg(1000)->Arg(999983);

// Key-value text of code page 936 with the wanted pair at the end.
std::string markedText(std::size_t size) {
    const std::string tail = "Result=42;END";
    const std::string unit = "\xC3\xFB\xB3\xC6=Alpha;code=600000;\xC0\xE0\xB1\xF0=B;";
    std::string text;
    while (text.size() + unit.size() + tail.size() <= size) text += unit;
    text.append(size - tail.size() - text.size(), 'x');
    return text + tail;
}

void BM_FindText(benchmark::State& state) {
    const std::string text = markedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(data::findText(text, "result="));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindText)->Arg(64)->Arg(64 << 10);

void BM_TextBetween(benchmark::State& state) {
    const std::string text = markedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(data::textBetween(text, "result=", ";"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextBetween)->Arg(64)->Arg(64 << 10);

}  // namespace

BENCHMARK_MAIN();
