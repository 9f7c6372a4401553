// Micro-benchmarks of the portable core, for profiling: the walk with the
// indicators' extractors, field reads, the text search and the float
// conversion. Build without sanitizers for figures that mean anything.
#include "tests/support/align_bars.h"
#include "daystat/day_stat_file.h"
#include "tests/literal/ratio.h"
#include "hostkit/record_builder.h"
#include "textutil/text_between.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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
    }
    ByteSpan span() const { return {file.data(), file.size()}; }
};

// The extractors of BIGORDER (a 16-bit field / 1000) and ORDER (a 24-bit field
// unscaled), written as the indicators write theirs, and one that writes nothing.
template <class MakeExtract>
void walk(benchmark::State& state, MakeExtract makeExtract) {
    Chart chart(static_cast<std::size_t>(state.range(0)));
    const auto extract = makeExtract(chart.view);
    for (auto _ : state) {
        testsupport::alignBars(chart.view, chart.span(), chart.view.barCount(), extract);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WalkBigOrder(benchmark::State& state) {
    walk(state, [](const data::HostRecordView& view) {
        return [host = view.clone(), offset = data::field::bigOrder12.offset](ByteSpan rec, std::int32_t slot) {
            const auto v = static_cast<std::uint32_t>(data::readField(rec, offset, 2));
            host.setResult(slot, literal::ratioToFloat32(v, 1000));
        };
    });
}

void BM_WalkOrder(benchmark::State& state) {
    walk(state, [](const data::HostRecordView& view) {
        return [host = view.clone(), offset = data::field::orderValue1.offset](ByteSpan rec, std::int32_t slot) {
            const auto v = static_cast<std::uint32_t>(data::readField(rec, offset, 3));
            host.setResult(slot, literal::ratioToFloat32(v, 1));
        };
    });
}

void BM_WalkNothingChosen(benchmark::State& state) {
    walk(state, [](const data::HostRecordView&) { return [](ByteSpan, std::int32_t) {}; });
}

BENCHMARK(BM_WalkBigOrder)->Arg(250)->Arg(2500)->Arg(25000);
BENCHMARK(BM_WalkOrder)->Arg(250)->Arg(2500)->Arg(25000);
BENCHMARK(BM_WalkNothingChosen)->Arg(2500);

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

void BM_RatioToFloat32(benchmark::State& state) {
    const auto denominator = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (std::uint32_t v = 0; v < 65536; ++v) sum += literal::ratioToFloat32(v, denominator).bits;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_RatioToFloat32)->Arg(1)->Arg(1000)->Arg(999983);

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
