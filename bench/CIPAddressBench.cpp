// bench/CIPAddressBench.cpp
#include "class_a/standard/CIPAddress.h"

#include <benchmark/benchmark.h>

namespace {

using qel::CIPAddress;

void BM_ParseIPv4(benchmark::State& state) {
    // One object is set again and again, so its construction stays out of the figure.
    CIPAddress address(CIPAddress::UNKNOWN);
    for (auto _ : state) {
        address._set("192.168.100.254");
        benchmark::DoNotOptimize(address);
    }
}
BENCHMARK(BM_ParseIPv4);

void BM_ParseIPv6(benchmark::State& state) {
    CIPAddress address(CIPAddress::UNKNOWN);
    for (auto _ : state) {
        // The text names six groups, so "::" has to be widened to the two zero groups that are
        // left out.
        address._set("2001:db8:0:1234::ff:1");
        benchmark::DoNotOptimize(address);
    }
}
BENCHMARK(BM_ParseIPv6);

void BM_NormalText(benchmark::State& state) {
    // Argument 4 picks the IPv4 text and any other value the IPv6 one; parsing is done before the
    // loop.
    const CIPAddress address(state.range(0) == 4 ? "192.168.100.254" : "2001:db8:0:1234::ff:1");
    for (auto _ : state)
        benchmark::DoNotOptimize(address.string());
}
BENCHMARK(BM_NormalText)->Arg(4)->Arg(6);

void BM_FixedWidthText(benchmark::State& state) {
    const CIPAddress address(state.range(0) == 4 ? "192.168.100.254" : "2001:db8:0:1234::ff:1");
    for (auto _ : state)
        benchmark::DoNotOptimize(address.fat_string());
}
BENCHMARK(BM_FixedWidthText)->Arg(4)->Arg(6);

void BM_CompareAndClassify(benchmark::State& state) {
    // a and b agree up to their last byte, 3 against 4, so a comparison from the front has to go
    // to the end. c is a link-local multicast address.
    const CIPAddress a("10.1.2.3"), b("10.1.2.4"), c("ff02::1:2");
    for (auto _ : state) {
        benchmark::DoNotOptimize(a < b);
        benchmark::DoNotOptimize(a.category());
        benchmark::DoNotOptimize(c.scope());
    }
}
BENCHMARK(BM_CompareAndClassify);

void BM_IncrementIPv6(benchmark::State& state) {
    // The low group starts full: the first step carries over to 2001:db8::1:0, and later ones
    // carry once in 65,536 steps.
    CIPAddress address("2001:db8::ffff");
    for (auto _ : state) {
        ++address;
        benchmark::DoNotOptimize(address);
    }
}
BENCHMARK(BM_IncrementIPv6);

void BM_CreatePrefix(benchmark::State& state) {
    const CIPAddress address("2001:db8:abcd:1234:5678:9abc:def0:1234");
    for (auto _ : state)
        benchmark::DoNotOptimize(address.createPrefix(static_cast<uint64_t>(state.range(0))));
}
// 48 and 64 end on a byte boundary; 127 is 15 whole bytes and 7 bits, which splits the last byte.
BENCHMARK(BM_CreatePrefix)->Arg(48)->Arg(64)->Arg(127);

} // namespace

BENCHMARK_MAIN();
