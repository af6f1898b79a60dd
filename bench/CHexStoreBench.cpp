// bench/CHexStoreBench.cpp
#include "class_a/standard/CHexStore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Appending one byte at a time: inline up to 64 bytes, amortised constant beyond.
void BM_PushBack(benchmark::State& state) {
    const auto n = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        // A fresh object per iteration makes every pass pay for growing from empty, not for
        // appending to storage grown earlier.
        qel::CHexStore h;
        for (uint64_t i = 0; i < n; ++i)
            h.push_back(static_cast<unsigned char>(i));
        benchmark::DoNotOptimize(h.rawData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 64 and 65 lie on either side of the inline limit, so comparing them shows what leaving the
// inline storage costs.
BENCHMARK(BM_PushBack)->Arg(16)->Arg(64)->Arg(65)->Arg(1024)->Arg(65536);

void BM_Text(benchmark::State& state) {
    qel::CHexStore h;
    h.append(static_cast<unsigned char>(0xA5), static_cast<uint64_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(h.string());
    // The rate counts stored bytes, not characters of text; BM_Parse counts the same way, so the
    // two can be compared.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Text)->Arg(16)->Arg(1024);

void BM_Parse(benchmark::State& state) {
    qel::CHexStore source;
    source.append(static_cast<unsigned char>(0x5A), static_cast<uint64_t>(state.range(0)));
    // string() makes the input, so parse() is timed on the form the class itself writes.
    const std::string text = source.string();
    qel::CHexStore h;
    for (auto _ : state) {
        h.parse(text.c_str());
        benchmark::DoNotOptimize(h.rawData());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Parse)->Arg(16)->Arg(1024);

} // namespace

BENCHMARK_MAIN();
