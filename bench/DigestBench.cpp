// bench/DigestBench.cpp
#include "class_a/security/CMD5Context.h"
#include "class_a/security/CSHA1Context.h"
#include "class_a/security/tests/support/CSHA1ContextProbe.h"

#include <benchmark/benchmark.h>
// MD5() is deprecated in OpenSSL 3 but stays its fastest one-shot form.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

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
    security::test::CSHA1ContextProbe::useTransform(qel::CSHA1Context::Transform::Portable);
    BM_Ours<qel::CSHA1Context>(state);
    security::test::CSHA1ContextProbe::useTransform(before);
}

// OpenSSL in its fastest forms: the one-shot function, and a context on a digest fetched once
// (EVP_md5() and EVP_sha1() would fetch it again on every initialisation). MD5() runs the
// low-level transform; SHA1() fetches its digest on each call, so the fetched context is the
// faster SHA-1.
using OneShot = unsigned char* (*)(const unsigned char*, size_t, unsigned char*);

void opensslOneShot(benchmark::State& state, OneShot digest) {
    const auto bytes = input(state.range(0));
    unsigned char out[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        digest(bytes.data(), bytes.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void opensslFetched(benchmark::State& state, const char* name) {
    const auto bytes = input(state.range(0));
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (md == nullptr || context == nullptr) {
        state.SkipWithError("OpenSSL cannot fetch the digest");
        EVP_MD_CTX_free(context);
        return;
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(context, out, &length);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenSslMD5OneShot(benchmark::State& state) {
    opensslOneShot(state, MD5);
}
void BM_OpenSslMD5Fetched(benchmark::State& state) {
    opensslFetched(state, "MD5");
}
void BM_OpenSslSHA1OneShot(benchmark::State& state) {
    opensslOneShot(state, SHA1);
}
void BM_OpenSslSHA1Fetched(benchmark::State& state) {
    opensslFetched(state, "SHA1");
}

BENCHMARK_TEMPLATE(BM_Ours, qel::CMD5Context)->Arg(64)->Arg(65536);
BENCHMARK(BM_OpenSslMD5OneShot)->Arg(64)->Arg(65536);
BENCHMARK(BM_OpenSslMD5Fetched)->Arg(64)->Arg(65536);
BENCHMARK_TEMPLATE(BM_Ours, qel::CSHA1Context)->Arg(64)->Arg(65536);
BENCHMARK(BM_OursPortableSHA1)->Arg(64)->Arg(65536);
BENCHMARK(BM_OpenSslSHA1OneShot)->Arg(64)->Arg(65536);
BENCHMARK(BM_OpenSslSHA1Fetched)->Arg(64)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
