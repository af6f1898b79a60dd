// bench/CBlowfishBench.cpp
#include "class_a/security/CBlowfish.h"

#include <benchmark/benchmark.h>

// The low-level cipher calls are the reference; they are deprecated in favour of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <cstdint>
#include <vector>

namespace {

const unsigned char kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};

std::vector<unsigned char> buffer(int64_t size) {
    std::vector<unsigned char> data(static_cast<size_t>(size));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31);
    return data;
}

// Our in-place buffer operation over state.range(0) bytes.
void timeOurs(benchmark::State& state,
              void (qel::CBlowfish::*operation)(unsigned char*, uint64_t, int), int mode) {
    qel::CBlowfish cipher;
    cipher.init(kKey, sizeof kKey);
    auto data = buffer(state.range(0));
    for (auto _ : state) {
        (cipher.*operation)(data.data(), data.size(), mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// OpenSSL's in-place run(key, data, iv) over state.range(0) bytes, from the zero vector.
template <class Run>
void timeOpenSsl(benchmark::State& state, Run run) {
    BF_KEY key;
    BF_set_key(&key, sizeof kKey, kKey);
    auto data = buffer(state.range(0));
    for (auto _ : state) {
        unsigned char iv[8] = {};
        run(key, data, iv);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CbcEncrypt(benchmark::State& state) {
    timeOurs(state, &qel::CBlowfish::encrypt, qel::CBlowfish::CBC);
}
BENCHMARK(BM_CbcEncrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_OpenSslCbcEncrypt(benchmark::State& state) {
    timeOpenSsl(state, [](const BF_KEY& key, std::vector<unsigned char>& data, unsigned char* iv) {
        BF_cbc_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &key, iv,
                       BF_ENCRYPT);
    });
}
BENCHMARK(BM_OpenSslCbcEncrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_CbcDecrypt(benchmark::State& state) {
    timeOurs(state, &qel::CBlowfish::decrypt, qel::CBlowfish::CBC);
}
BENCHMARK(BM_CbcDecrypt)->Arg(65536);

void BM_OpenSslCbcDecrypt(benchmark::State& state) {
    timeOpenSsl(state, [](const BF_KEY& key, std::vector<unsigned char>& data, unsigned char* iv) {
        BF_cbc_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &key, iv,
                       BF_DECRYPT);
    });
}
BENCHMARK(BM_OpenSslCbcDecrypt)->Arg(65536);

void BM_CfbEncrypt(benchmark::State& state) {
    timeOurs(state, &qel::CBlowfish::encrypt, qel::CBlowfish::CFB);
}
BENCHMARK(BM_CfbEncrypt)->Arg(65536);

void BM_OpenSslCfbEncrypt(benchmark::State& state) {
    timeOpenSsl(state, [](const BF_KEY& key, std::vector<unsigned char>& data, unsigned char* iv) {
        int num = 0;
        BF_cfb64_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &key, iv, &num,
                         BF_ENCRYPT);
    });
}
BENCHMARK(BM_OpenSslCfbEncrypt)->Arg(65536);

// The key schedule runs 521 block encryptions.
void BM_KeySchedule(benchmark::State& state) {
    qel::CBlowfish cipher;
    for (auto _ : state) {
        cipher.init(kKey, sizeof kKey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeySchedule);

void BM_OpenSslKeySchedule(benchmark::State& state) {
    BF_KEY key;
    for (auto _ : state) {
        BF_set_key(&key, sizeof kKey, kKey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenSslKeySchedule);

} // namespace

BENCHMARK_MAIN();
