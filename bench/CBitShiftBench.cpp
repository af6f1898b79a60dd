// bench/CBitShiftBench.cpp
#include "class_a/standard/CBitShift.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// An IPv6 address shifted by prefix-sized counts.
void BM_ShiftAddress(benchmark::State& state) {
    unsigned char bytes[16];
    const int64_t shift = state.range(0);
    for (auto _ : state) {
        // Refilled each round because the shifts lose bits: left and then right by 127 leaves at
        // most one bit set, and by 128 none.
        std::memset(bytes, 0xFF, sizeof bytes);
        qel::CBitShift::left(bytes, sizeof bytes, shift);
        qel::CBitShift::right(bytes, sizeof bytes, shift);
        benchmark::DoNotOptimize(bytes);
    }
}
// 1 and 7 stay below a byte, 64 is whole bytes, 127 mixes both, and 128 is the full width.
BENCHMARK(BM_ShiftAddress)->Arg(1)->Arg(7)->Arg(64)->Arg(127)->Arg(128);

} // namespace

BENCHMARK_MAIN();
