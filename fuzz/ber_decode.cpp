// fuzz/ber_decode.cpp
// libFuzzer target: every BER decoder over arbitrary octets. A decoder may throw a CException;
// anything else (a crash, a read beyond the input, another exception) is a finding.
#include "class_a/standard/CASN1.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CVarbind.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace qel;

namespace {

template <class F> void guarded(F&& decode) {
    try {
        decode();
    } catch (const qel::CException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that any over-read hits the sanitizer.
    std::vector<uint8_t> copy(data, data + size);
    const uint8_t* p = copy.empty() ? data : copy.data();
    const uint64_t n = size;
    uint8_t tag = 0;

    guarded([&] {
        uint64_t r = n;
        CASN1()._asn_parse_header(p, &r, &tag);
    });
    guarded([&] {
        uint64_t r = n;
        CASN1()._asn_parse_sequence(p, &r, &tag, 0x30);
    });
    guarded([&] { CASN1().asn_check_packet(p, n); });
    guarded([&] {
        uint32_t l;
        CASN1().asn_parse_length(p, &l, n);
    });
    guarded([&] {
        uint64_t r = n;
        int32_t v;
        CASN1().asn_parse_int(p, &r, &tag, &v, 4);
    });
    guarded([&] {
        uint64_t r = n;
        uint32_t v;
        CASN1().asn_parse_unsigned_int(p, &r, &tag, &v, 4);
    });
    guarded([&] {
        uint64_t r = n;
        CASN1::WordPair v;
        CASN1().asn_parse_unsigned_int64(p, &r, &tag, &v, 8);
    });
    guarded([&] {
        uint64_t r = n;
        CASN1::WordPair v;
        CASN1().asn_parse_signed_int64(p, &r, &tag, &v, 8);
    });
    guarded([&] {
        uint64_t r = n;
        float v;
        CASN1().asn_parse_float(p, &r, &tag, &v, 4);
    });
    guarded([&] {
        uint64_t r = n;
        double v;
        CASN1().asn_parse_double(p, &r, &tag, &v, 8);
    });
    guarded([&] {
        uint64_t r = n;
        std::vector<uint8_t> buffer(size > 0 ? size : 1);
        uint64_t capacity = size;
        CASN1().asn_parse_string(p, &r, &tag, buffer.data(), &capacity);
    });
    guarded([&] {
        uint64_t r = n;
        std::vector<uint8_t> buffer(16);
        uint64_t capacity = buffer.size();
        CASN1().asn_parse_bitstring(p, &r, &tag, buffer.data(), &capacity);
    });
    guarded([&] {
        uint64_t r = n;
        CASN1().asn_parse_null(p, &r, &tag);
    });
    guarded([&] {
        uint64_t r = n;
        std::vector<uint32_t> ids(8);
        uint64_t capacity = ids.size();
        CASN1().asn_parse_objid(p, &r, &tag, ids.data(), &capacity);
    });
    // Bindings one after another, as an option's data holds them.
    guarded([&] {
        const uint8_t* at = p;
        uint64_t r = n;
        while (r > 0) {
            uint32_t name[100];
            uint64_t count = 100, valueLength = 0;
            const uint8_t* value = nullptr;
            const uint8_t* next =
                CASN1().snmp_parse_var_op(at, name, &count, &tag, &valueLength, &value, &r);
            if (next <= at)
                __builtin_trap(); // no progress
            at = next;
        }
    });
    // The same decoded into bindings, each written out again.
    guarded([&] {
        const uint8_t* at = p;
        uint64_t r = n;
        while (r > 0) {
            CVarbind binding;
            const uint8_t* next = CASN1().input(at, r, binding);
            if (next <= at)
                __builtin_trap();
            r -= static_cast<uint64_t>(next - at);
            at = next;
            uint8_t out[2048];
            CASN1().output(out, sizeof out, binding);
            CVarbind(binding.string());
        }
    });
    return 0;
}
