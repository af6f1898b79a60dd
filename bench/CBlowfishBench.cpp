// bench/CBlowfishBench.cpp
#include "class_a/security/CBlowfish.h"

#include <benchmark/benchmark.h>

// The low-level cipher calls are one of OpenSSL's two forms; they are deprecated in favour of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <vector>

namespace {

// Both libraries use this one key, so their outputs can be compared byte for byte.
const unsigned char kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};

// The content depends only on the size: byte i is i * 31 modulo 256, so byte 9 is 279 - 256 = 23.
// The checks rely on this, as both ciphers must start from equal input.
std::vector<unsigned char> buffer(int64_t size) {
    std::vector<unsigned char> data(static_cast<size_t>(size));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31);
    return data;
}

// Our cipher's output over the benchmark's data, to check OpenSSL's against before timing it.
std::vector<unsigned char> ours(int64_t size, bool encrypt, int mode) {
    // A cipher of its own for each call, so the reference result owes nothing to earlier runs.
    qel::CBlowfish cipher;
    cipher.init(kKey, sizeof kKey);
    auto data = buffer(size);
    if (encrypt)
        cipher.encrypt(data.data(), data.size(), mode);
    else
        cipher.decrypt(data.data(), data.size(), mode);
    return data;
}

// Our in-place buffer operation over state.range(0) bytes.
void timeOurs(benchmark::State& state, bool encrypt, int mode) {
    qel::CBlowfish cipher;
    cipher.init(kKey, sizeof kKey);
    // Filled once only: each round works on the output of the round before, so no refill is timed.
    // The size never changes, as the cipher works in place.
    auto data = buffer(state.range(0));
    for (auto _ : state) {
        if (encrypt)
            cipher.encrypt(data.data(), data.size(), mode);
        else
            cipher.decrypt(data.data(), data.size(), mode);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// OpenSSL's low-level in-place run(key, data, iv) over state.range(0) bytes, from the zero
// vector, with the key schedule made once.
template <class Run>
void timeOpenSsl(benchmark::State& state, Run run, bool encrypt, int mode) {
    BF_KEY key;
    // Made outside the loop, as init is in timeOurs, so neither side's figure includes the key
    // schedule.
    BF_set_key(&key, sizeof kKey, kKey);
    auto data = buffer(state.range(0));
    {
        // The low-level calls write the chaining state back into iv, so this one serves the check
        // alone.
        unsigned char iv[8] = {};
        run(key, data, iv);
        // ours() starts from the same pattern, so any difference comes from the ciphers. An error
        // set before the loop keeps the loop from running, so no time is reported for a mismatch.
        if (data != ours(state.range(0), encrypt, mode))
            state.SkipWithError("OpenSSL's output differs from ours");
        // The check has overwritten the data, so the pattern is restored and the loop starts from
        // the same bytes as in timeOurs.
        data = buffer(state.range(0));
    }
    for (auto _ : state) {
        // Zeroed every round, since the last run left its final chaining block here.
        unsigned char iv[8] = {};
        run(key, data, iv);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// OpenSSL's EVP cipher, fetched from the legacy provider and keyed once into one context; each run
// only sets the vector back to zero, as every call of ours starts from it.
void timeOpenSslEvp(benchmark::State& state, const char* name, bool encrypt, int mode) {
    // OpenSSL 3 keeps Blowfish in the legacy provider. Loading a provider explicitly stops the
    // default one from being loaded on its own, hence the second load.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const unsigned char zero[8] = {};
    auto data = buffer(state.range(0));
    // EVP takes lengths as int, so the benchmark sizes must fit in one.
    const int size = static_cast<int>(data.size());
    int written = 0;
    // The order matters: the null tests come before any use of the pointers, and the comparison
    // comes after the update that fills data. Padding is off because with it an 8-byte encryption
    // would grow to 16 bytes, and a decryption would hold back its last block. Without it, whole
    // blocks come out in full from the update, so written must equal size and no final call is
    // needed.
    if (legacy == nullptr || standard == nullptr || cipher == nullptr || context == nullptr ||
        EVP_CIPHER_get_key_length(cipher) != sizeof kKey ||
        EVP_CipherInit_ex2(context, cipher, kKey, zero, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1 ||
        EVP_CipherUpdate(context, data.data(), &written, data.data(), size) != 1 ||
        written != size || data != ours(state.range(0), encrypt, mode)) {
        state.SkipWithError("OpenSSL's EVP cipher failed or differs from ours");
    }
    data = buffer(state.range(0));
    for (auto _ : state) {
        // The null cipher, null key and -1 leave the cipher, key schedule and direction as they
        // were set above.
        EVP_CipherInit_ex2(context, nullptr, nullptr, zero, -1, nullptr);
        EVP_CipherUpdate(context, data.data(), &written, data.data(), size);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    // Released in reverse order of use: the context, then the cipher, then the providers that
    // implement it.
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(standard);
    OSSL_PROVIDER_unload(legacy);
}

void BM_CbcEncrypt(benchmark::State& state) { timeOurs(state, true, qel::CBlowfish::CBC); }
// One block, 128 blocks and 8192 blocks: the smallest size shows the fixed cost of a call, the
// largest the cost per byte. CBC without padding needs multiples of 8.
BENCHMARK(BM_CbcEncrypt)->Arg(8)->Arg(1024)->Arg(65536);

// OpenSSL's CBC in one direction, in place.
void timeOpenSslCbc(benchmark::State& state, bool encrypt) {
    // The direction is given twice, captured by the lambda and passed on for the check; the two
    // must agree or the comparison with ours() fails.
    timeOpenSsl(
        state,
        [encrypt](const BF_KEY& key, std::vector<unsigned char>& data, unsigned char* iv) {
            // Input and output are the same buffer, as in our cipher.
            BF_cbc_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &key, iv,
                           encrypt ? BF_ENCRYPT : BF_DECRYPT);
        },
        encrypt, qel::CBlowfish::CBC);
}

void BM_OpenSslCbcEncrypt(benchmark::State& state) { timeOpenSslCbc(state, true); }
BENCHMARK(BM_OpenSslCbcEncrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_OpenSslEvpCbcEncrypt(benchmark::State& state) {
    timeOpenSslEvp(state, "BF-CBC", true, qel::CBlowfish::CBC);
}
BENCHMARK(BM_OpenSslEvpCbcEncrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_CbcDecrypt(benchmark::State& state) { timeOurs(state, false, qel::CBlowfish::CBC); }
BENCHMARK(BM_CbcDecrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_OpenSslCbcDecrypt(benchmark::State& state) { timeOpenSslCbc(state, false); }
BENCHMARK(BM_OpenSslCbcDecrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_OpenSslEvpCbcDecrypt(benchmark::State& state) {
    timeOpenSslEvp(state, "BF-CBC", false, qel::CBlowfish::CBC);
}
BENCHMARK(BM_OpenSslEvpCbcDecrypt)->Arg(8)->Arg(1024)->Arg(65536);

void BM_CfbEncrypt(benchmark::State& state) { timeOurs(state, true, qel::CBlowfish::CFB); }
BENCHMARK(BM_CfbEncrypt)->Arg(65536);

void BM_OpenSslCfbEncrypt(benchmark::State& state) {
    timeOpenSsl(
        state,
        [](const BF_KEY& key, std::vector<unsigned char>& data, unsigned char* iv) {
            // The offset within the 8-byte feedback block. It must start at 0 together with the
            // zero vector, or the run would resume in the middle of a block.
            int num = 0;
            BF_cfb64_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &key, iv,
                             &num, BF_ENCRYPT);
        },
        true, qel::CBlowfish::CFB);
}
BENCHMARK(BM_OpenSslCfbEncrypt)->Arg(65536);

void BM_OpenSslEvpCfbEncrypt(benchmark::State& state) {
    // OpenSSL's BF-CFB uses 64-bit feedback, the same mode as BF_cfb64_encrypt, so both can be
    // checked against our CFB.
    timeOpenSslEvp(state, "BF-CFB", true, qel::CBlowfish::CFB);
}
BENCHMARK(BM_OpenSslEvpCfbEncrypt)->Arg(65536);

// The key schedule runs 521 block encryptions.
void BM_KeySchedule(benchmark::State& state) {
    qel::CBlowfish cipher;
    for (auto _ : state) {
        // The same object is keyed again each round, so its construction is not timed.
        cipher.init(kKey, sizeof kKey);
        // Makes the compiler treat memory as read here, so the schedule's writes can't be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeySchedule);

void BM_OpenSslKeySchedule(benchmark::State& state) {
    BF_KEY key;
    for (auto _ : state) {
        // Overwrites the whole schedule in the same BF_KEY, the counterpart of the repeated init
        // above.
        BF_set_key(&key, sizeof kKey, kKey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenSslKeySchedule);

} // namespace

BENCHMARK_MAIN();
