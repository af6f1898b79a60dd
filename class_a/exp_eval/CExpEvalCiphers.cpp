// class_a/exp_eval/CExpEvalCiphers.cpp
// The cipher, digest and encoding functions of CExpEval: ENCRYPT, DECRYPT, SENCRYPT,
// SDECRYPT, MD5, SHA1, BASE64.ENCODE and BASE64.DECODE.
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CFunctionArguments.h"
#include "class_a/security/CMD5Context.h"
#include "class_a/security/CSHA1Context.h"
#include "class_a/standard/CBase64.h"
#include "class_a/standard/CGuard.h"

#include <cstdint>
#include <string>

namespace qel {

namespace {

using T = CVariantType;

// The frame carries the data length in its first byte.
constexpr uint64_t kMaxFramed = 255;

template <class Context>
void digestEach(CMultiVariant& results, CMultiVariant& arguments, const char* name,
                const char* method) {
    CFunctionArguments args(arguments, name, method);
    args.require();
    while (!args.empty()) {
        Context context;
        context.update(args.pop().hexstore());
        results.push_back(CVariant(context.digest()));
    }
}

// An unkeyed cipher would hand the data back with the halves of each block swapped.
void requireKey(const CBlowfish& cipher, const CFunctionArguments& args) {
    if (!cipher.isKeyed())
        args.fail(QEL_SITE, CMessage("Cipher has no key."));
}

} // namespace

void CExpEval::_encrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "ENCRYPT", "CExpEval::_encrypt");
    args.require();
    requireKey(evaluator._cipher, args);
    CHexStore frame(uint64_t{16}, "-");
    while (!args.empty())
        frame += args.pop().hexstore();
    const uint64_t n = frame.size();
    if (n > kMaxFramed)
        args.fail(QEL_SITE, CMessage("Data of %1 bytes exceeds the %2 bytes a frame holds.")
                                << static_cast<uint32_t>(n) << static_cast<uint32_t>(kMaxFramed));
    frame.insert(frame.begin(), static_cast<unsigned char>(n));
    const uint64_t padding = n + 1 <= 8 ? 7 - n : 8 - (n + 1) % 8;
    frame.append(static_cast<unsigned char>(0), padding);
    {
        CGuard<CNRMutex> guard(evaluator._cipherLock);
        evaluator._cipher.encrypt(frame.data(), frame.size(), CBlowfish::CBC);
    }
    results.push_back(CVariant(frame));
}

void CExpEval::_decrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "DECRYPT", "CExpEval::_decrypt");
    args.require();
    requireKey(evaluator._cipher, args);
    while (!args.empty()) {
        CHexStore frame = args.pop().hexstore();
        if (frame.size() < 8 || frame.size() % 8 != 0)
            args.fail(QEL_SITE,
                      CMessage("Argument '%1' must be exactly eight (8) bytes long.")
                          << frame.string());
        {
            CGuard<CNRMutex> guard(evaluator._cipherLock);
            evaluator._cipher.decrypt(frame.data(), frame.size(), CBlowfish::CBC);
        }
        const unsigned char* bytes = frame.data();
        const uint64_t length = bytes[0];
        // A length byte larger than the frame would read past its end.
        if (length > frame.size() - 1)
            args.fail(QEL_SITE, CMessage("Frame length %1 exceeds the %2 bytes that follow it.")
                                    << static_cast<uint32_t>(length)
                                    << static_cast<uint32_t>(frame.size() - 1));
        results.push_back(CVariant(CHexStore(bytes + 1, length, "-")));
    }
}

void CExpEval::_sencrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "SENCRYPT", "CExpEval::_sencrypt");
    args.require();
    requireKey(evaluator._cipher, args);
    while (!args.empty()) {
        const std::string text = args.pop().string();
        CHexStore cipherText(uint64_t{16}, "-");
        {
            CGuard<CNRMutex> guard(evaluator._cipherLock);
            evaluator._cipher.encrypt_string(text, cipherText);
        }
        results.push_back(CVariant(cipherText));
    }
}

void CExpEval::_sdecrypt(CExpEval& evaluator, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "SDECRYPT", "CExpEval::_sdecrypt");
    args.require();
    requireKey(evaluator._cipher, args);
    while (!args.empty()) {
        CVariant value = args.pop();
        std::string text;
        {
            CGuard<CNRMutex> guard(evaluator._cipherLock);
            evaluator._cipher.decrypt_string(value.hexstore(), text);
        }
        value.setType(T::STRING);
        value = text;
        results.push_back(value);
    }
}

void CExpEval::_md5(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    digestEach<CMD5Context>(results, arguments, "MD5", "CExpEval::_md5");
}

void CExpEval::_sha1(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    digestEach<CSHA1Context>(results, arguments, "SHA1", "CExpEval::_sha1");
}

void CExpEval::_base64Encode(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "BASE64.ENCODE", "CExpEval::_base64Encode");
    args.require();
    while (!args.empty()) {
        CVariant text{CVariantType(T::STRING)};
        text = CBase64::encode(args.pop().hexstore());
        results.push_back(text);
    }
}

void CExpEval::_base64Decode(CExpEval&, CMultiVariant& results, CMultiVariant& arguments) {
    CFunctionArguments args(arguments, "BASE64.DECODE", "CExpEval::_base64Decode");
    args.require();
    while (!args.empty())
        results.push_back(CVariant(CBase64::decode(args.pop().string())));
}

} // namespace qel
