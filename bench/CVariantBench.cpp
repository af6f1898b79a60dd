// bench/CVariantBench.cpp
#include "class_a/standard/CVariant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

using namespace qel;

namespace {

using qel::CVariant;

// One table lookup per conversion; the routine itself is a copy or a comparison.
void BM_IntegerToBoolean(benchmark::State& state) {
    const CVariant v(int64_t{42});
    for (auto _ : state)
        benchmark::DoNotOptimize(v.boolean());
}
BENCHMARK(BM_IntegerToBoolean);

// The variant is built once before the loop, so the figure covers the conversion of the nine
// digits and not the construction.
void BM_StringToInteger(benchmark::State& state) {
    const CVariant v(CVariantType(4), "123456789");
    for (auto _ : state)
        benchmark::DoNotOptimize(v.integer());
}
BENCHMARK(BM_StringToInteger);

void BM_GuessText(benchmark::State& state) {
    const std::string texts[] = {"42", "10.1.2.3", "10.1.2.3:80", "01-02-03", "plain text"};
    const std::string& text = texts[state.range(0)];
    for (auto _ : state) {
        // A fresh variant each round keeps no type from the round before; its construction and
        // destruction are therefore part of the figure.
        CVariant v;
        v = text;
        benchmark::DoNotOptimize(v.type().value());
    }
}
// Each argument indexes texts, so 3 times "01-02-03"; the upper bound must stay below the array's
// size, as the index is unchecked.
BENCHMARK(BM_GuessText)->DenseRange(0, 4);

void BM_AddAligned(benchmark::State& state) {
    const CVariant left(int64_t{5});
    const CVariant right(CVariantType(4), "7");
    for (auto _ : state)
        benchmark::DoNotOptimize(left + right);
}
BENCHMARK(BM_AddAligned);

} // namespace

BENCHMARK_MAIN();
