// bench/CASN1Bench.cpp
// BER primitives and whole bindings; the primitives should cost no allocation.
#include "class_a/standard/CASN1.h"
#include "class_a/standard/CVarbind.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

using namespace qel;

namespace {

// The value changes every round, so the encoder is not timed on a single constant.
void BM_BuildInt(benchmark::State& state) {
    uint8_t buffer[16];
    int32_t value = 0x123456;
    for (auto _ : state) {
        // The call takes the space left by address, so it is set again to the full 16 bytes for
        // each round.
        uint64_t left = sizeof buffer;
        benchmark::DoNotOptimize(CASN1().asn_build_int(buffer, &left, 0x02, &value, 4));
        ++value;
    }
}
BENCHMARK(BM_BuildInt);

void BM_ParseObjid(benchmark::State& state) {
    const uint8_t octets[] = {0x06, 0x0A, 0x2B, 0x06, 0x01, 0x04,
                              0x01, 0x82, 0x37, 0x01, 0x02, 0x03};
    uint32_t ids[100];
    for (auto _ : state) {
        // Both counts go in by address: the octets to read, and the room in ids, whose 100 must
        // not exceed the array's size. They are set anew so that no round starts from what the
        // last one left.
        uint64_t left = sizeof octets, count = 100;
        uint8_t tag = 0;
        benchmark::DoNotOptimize(CASN1().asn_parse_objid(octets, &left, &tag, ids, &count));
    }
}
BENCHMARK(BM_ParseObjid);

void BM_OutputBinding(benchmark::State& state) {
    // The text is parsed once, before the loop, so only the encoding is timed.
    const CVarbind binding(std::string("1.3.6.1.2.1.1.5.0;string=server1.example.net"));
    uint8_t buffer[256];
    for (auto _ : state)
        benchmark::DoNotOptimize(CASN1().output(buffer, sizeof buffer, binding));
}
BENCHMARK(BM_OutputBinding);

void BM_InputBinding(benchmark::State& state) {
    const CVarbind binding(std::string("1.3.6.1.2.1.1.3.0;timeticks=12345678"));
    uint8_t buffer[256];
    // Encoded once to give the loop its input. The pointer returned is one past the last octet
    // written, so its distance from buffer is the encoded size.
    const uint8_t* end = CASN1().output(buffer, sizeof buffer, binding);
    const auto size = static_cast<uint64_t>(end - buffer);
    for (auto _ : state) {
        // A fresh object each round, so the figure includes making and destroying it.
        CVarbind read;
        benchmark::DoNotOptimize(CASN1().input(buffer, size, read));
    }
}
BENCHMARK(BM_InputBinding);

void BM_NumericPathText(benchmark::State& state) {
    const CSnmpOid oid("1.3.6.1.4.1.311.21.8.65536.7", '.');
    for (auto _ : state) {
        // Each round asks the first path for its text and builds a second path from that text, so
        // both directions are in the figure.
        CSnmpOid copy(oid.string(), '.');
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_NumericPathText);

} // namespace

BENCHMARK_MAIN();
