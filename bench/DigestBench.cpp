// bench/DigestBench.cpp
#include "class_a/security/CMD5Context.h"
#include "class_a/security/CSHA1Context.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> input(int64_t length) {
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return bytes;
}

// One whole message per iteration: update and final on a reused context.
template <class Context> void BM_Ours(benchmark::State& state) {
    const auto bytes = input(state.range(0));
    Context context;
    for (auto _ : state) {
        context.update(bytes.data(), static_cast<uint32_t>(bytes.size()));
        context.final();
        context.reset();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// SHA-1 through its portable transform, for comparison with the default (the processor's SHA
// extensions where it has them).
void BM_OursPortableSHA1(benchmark::State& state) {
    const auto before = qel::CSHA1Context::currentTransform();
    qel::CSHA1Context::useTransform(qel::CSHA1Context::Transform::Portable);
    BM_Ours<qel::CSHA1Context>(state);
    qel::CSHA1Context::useTransform(before);
}

void openssl(benchmark::State& state, const EVP_MD* md) {
    const auto bytes = input(state.range(0));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(context, out, &length);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenSslMD5(benchmark::State& state) {
    openssl(state, EVP_md5());
}
void BM_OpenSslSHA1(benchmark::State& state) {
    openssl(state, EVP_sha1());
}

BENCHMARK_TEMPLATE(BM_Ours, qel::CMD5Context)->Arg(64)->Arg(65536);
BENCHMARK(BM_OpenSslMD5)->Arg(64)->Arg(65536);
BENCHMARK_TEMPLATE(BM_Ours, qel::CSHA1Context)->Arg(64)->Arg(65536);
BENCHMARK(BM_OursPortableSHA1)->Arg(64)->Arg(65536);
BENCHMARK(BM_OpenSslSHA1)->Arg(64)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
