// class_a/standard/tests/CASN1NetSnmpTest.cpp
// The codec against net-snmp's library: both encode the same values to the same octets, and
// each reads what the other wrote to the same values.
#include "class_a/standard/CASN1.h"

#include "class_a/standard/tests/OctetsTestSupport.h"

#include <gtest/gtest.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace qel;

namespace {

using namespace qel::test;

// Runs an encoder over a buffer of `room` octets and returns what it wrote.
template <class F> Bytes encode(F&& build, size_t room = 2048) {
    Bytes buffer(room, 0xEE);
    uint8_t* end = build(buffer.data(), room);
    if (end == nullptr)
        return Bytes{};
    buffer.resize(static_cast<size_t>(end - buffer.data()));
    return buffer;
}

Bytes ours_int(uint8_t tag, int32_t v) {
    return encode([&](uint8_t* p, size_t room) {
        uint64_t left = room;
        return CASN1().asn_build_int(p, &left, tag, &v, 4);
    });
}
Bytes theirs_int(uint8_t tag, int32_t v) {
    return encode([&](uint8_t* p, size_t room) {
        size_t left = room;
        const long value = v;
        return ::asn_build_int(p, &left, tag, &value, sizeof value);
    });
}
Bytes ours_uint(uint8_t tag, uint32_t v) {
    return encode([&](uint8_t* p, size_t room) {
        uint64_t left = room;
        return CASN1().asn_build_unsigned_int(p, &left, tag, &v, 4);
    });
}
Bytes theirs_uint(uint8_t tag, uint32_t v) {
    return encode([&](uint8_t* p, size_t room) {
        size_t left = room;
        const u_long value = v;
        return ::asn_build_unsigned_int(p, &left, tag, &value, sizeof value);
    });
}

std::vector<int32_t> signedSamples() {
    std::vector<int32_t> values = {
        0,        1,         -1,        127,        128,        -128,       -129,    255,
        256,      32767,     32768,     -32768,     -32769,     8388607,    8388608, -8388608,
        -8388609, INT32_MAX, INT32_MIN, 0x00FFFFFF, 0x01000000, -0x01000000};
    std::mt19937 random(11);
    for (int i = 0; i < 2000; ++i) {
        // Every magnitude, so that every length is met.
        const unsigned bits = random() % 32;
        values.push_back(static_cast<int32_t>(random() >> bits));
        values.push_back(-static_cast<int32_t>(random() >> (bits + 1)));
    }
    return values;
}

TEST(CASN1NetSnmp, SignedIntegersEncodeAlike) {
    for (int32_t v : signedSamples())
        ASSERT_EQ(hex(ours_int(0x02, v)), hex(theirs_int(0x02, v))) << v;
}

TEST(CASN1NetSnmp, UnsignedIntegersEncodeAlike) {
    for (int32_t s : signedSamples()) {
        const auto v = static_cast<uint32_t>(s);
        for (uint8_t tag : {0x41, 0x42, 0x43, 0x47})
            ASSERT_EQ(hex(ours_uint(tag, v)), hex(theirs_uint(tag, v))) << v;
    }
}

TEST(CASN1NetSnmp, IntegersWrittenByEitherReadBackAlike) {
    for (int32_t v : signedSamples()) {
        Bytes theirs = theirs_int(0x02, v);
        uint64_t left = theirs.size();
        uint8_t tag = 0;
        int32_t read = 0;
        CASN1().asn_parse_int(theirs.data(), &left, &tag, &read, 4);
        ASSERT_EQ(read, v);
        EXPECT_EQ(left, 0u);

        Bytes ours = ours_int(0x02, v);
        size_t theirLeft = ours.size();
        long theirRead = 0;
        ASSERT_NE(::asn_parse_int(ours.data(), &theirLeft, &tag, &theirRead, sizeof theirRead),
                  nullptr);
        ASSERT_EQ(theirRead, v);

        const auto u = static_cast<uint32_t>(v);
        Bytes unsignedOurs = ours_uint(0x42, u);
        theirLeft = unsignedOurs.size();
        u_long theirUnsigned = 0;
        ASSERT_NE(::asn_parse_unsigned_int(unsignedOurs.data(), &theirLeft, &tag, &theirUnsigned,
                                           sizeof theirUnsigned),
                  nullptr);
        ASSERT_EQ(theirUnsigned, u);
        Bytes unsignedTheirs = theirs_uint(0x42, u);
        left = unsignedTheirs.size();
        uint32_t ourUnsigned = 0;
        CASN1().asn_parse_unsigned_int(unsignedTheirs.data(), &left, &tag, &ourUnsigned, 4);
        ASSERT_EQ(ourUnsigned, u);
    }
}

TEST(CASN1NetSnmp, StringsAndNullEncodeAlike) {
    std::mt19937 random(5);
    // Lengths around every change of the length form.
    for (size_t length : {0, 1, 126, 127, 128, 129, 254, 255, 256, 257, 1000, 4000}) {
        Bytes octets(length);
        for (auto& b : octets)
            b = static_cast<uint8_t>(random());
        for (uint8_t tag : {0x04, 0x40, 0x44}) {
            const Bytes ours = encode(
                [&](uint8_t* p, size_t room) {
                    uint64_t left = room;
                    return CASN1().asn_build_string(p, &left, tag, octets.data(), length);
                },
                8192);
            const Bytes theirs = encode(
                [&](uint8_t* p, size_t room) {
                    size_t left = room;
                    return ::asn_build_string(p, &left, tag, octets.data(), length);
                },
                8192);
            ASSERT_EQ(hex(ours), hex(theirs)) << "length " << length;
        }
    }
    const Bytes ours = encode([](uint8_t* p, size_t room) {
        uint64_t left = room;
        return CASN1().asn_build_null(p, &left, 0x05);
    });
    const Bytes theirs = encode([](uint8_t* p, size_t room) {
        size_t left = room;
        return ::asn_build_null(p, &left, 0x05);
    });
    EXPECT_EQ(hex(ours), hex(theirs));
}

std::vector<std::vector<uint32_t>> objidSamples() {
    std::vector<std::vector<uint32_t>> samples = {
        {1, 3, 6, 1, 2, 1, 1, 3, 0},
        {0, 0},
        {0, 39},
        {1, 0},
        {1, 39},
        {2, 0},
        {2, 47},
        {2, 48},
        {2, 999},
        {2, 0xFFFFFF00u},
        {1, 3, 127, 128, 16383, 16384, 2097151, 2097152, 268435455, 268435456, 0xFFFFFFFFu},
    };
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        std::vector<uint32_t> ids;
        ids.push_back(random() % 3);
        ids.push_back(ids[0] == 2 ? random() % 5000 : random() % 40);
        const size_t more = random() % 99;
        for (size_t j = 0; j < more; ++j)
            ids.push_back(static_cast<uint32_t>(random()) >> (random() % 32));
        samples.push_back(ids);
    }
    return samples;
}

TEST(CASN1NetSnmp, ObjectIdentifiersEncodeAndReadBackAlike) {
    for (const auto& ids : objidSamples()) {
        std::vector<oid> wide(ids.begin(), ids.end());
        const Bytes ours = encode([&](uint8_t* p, size_t room) {
            uint64_t left = room;
            return CASN1().asn_build_objid(p, &left, 0x06, ids.data(), ids.size());
        });
        const Bytes theirs = encode([&](uint8_t* p, size_t room) {
            size_t left = room;
            return ::asn_build_objid(p, &left, 0x06, wide.data(), wide.size());
        });
        ASSERT_EQ(hex(ours), hex(theirs)) << ids.size() << " entries";

        uint32_t read[100];
        uint64_t count = 100;
        uint64_t left = theirs.size();
        uint8_t tag = 0;
        CASN1().asn_parse_objid(theirs.data(), &left, &tag, read, &count);
        ASSERT_EQ(std::vector<uint32_t>(read, read + count), ids);
    }
}

TEST(CASN1NetSnmp, VariableBindingsEncodeAndReadBackAlike) {
    const std::vector<uint32_t> name = {1, 3, 6, 1, 2, 1, 1, 5, 0};
    std::vector<oid> wideName(name.begin(), name.end());
    const std::string text = "server1";
    const uint8_t address[4] = {10, 0, 0, 1};
    struct Case {
        uint8_t tag;
        int64_t number; // integers
        const uint8_t* octets;
        size_t count;
    };
    const Case cases[] = {
        {0x02, -5, nullptr, 0},
        {0x02, 0x7FFFFFFF, nullptr, 0},
        {0x41, 0x80000000, nullptr, 0},
        {0x42, 7, nullptr, 0},
        {0x43, 12345, nullptr, 0},
        {0x04, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size()},
        {0x04, 0, nullptr, 0},
        {0x40, 0, address, sizeof address},
        {0x05, 0, nullptr, 0},
        {0x06, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        Bytes ours;
        Bytes theirs;
        if (c.tag == 0x02 || c.tag == 0x41 || c.tag == 0x42 || c.tag == 0x43) {
            const int32_t narrow = static_cast<int32_t>(c.number);
            long wide = c.tag == 0x02 ? static_cast<long>(narrow) : static_cast<long>(c.number);
            ours = encode([&](uint8_t* p, size_t room) {
                uint64_t left = room, count = name.size();
                return CASN1().snmp_build_var_op(p, name.data(), &count, c.tag, 4, &narrow, &left);
            });
            theirs = encode([&](uint8_t* p, size_t room) {
                size_t left = room, count = wideName.size();
                return ::snmp_build_var_op(p, wideName.data(), &count, c.tag, sizeof wide,
                                           reinterpret_cast<u_char*>(&wide), &left);
            });
        } else if (c.tag == 0x06) {
            ours = encode([&](uint8_t* p, size_t room) {
                uint64_t left = room, count = name.size();
                return CASN1().snmp_build_var_op(p, name.data(), &count, c.tag, name.size() * 4,
                                                 name.data(), &left);
            });
            theirs = encode([&](uint8_t* p, size_t room) {
                size_t left = room, count = wideName.size();
                return ::snmp_build_var_op(p, wideName.data(), &count, c.tag,
                                           wideName.size() * sizeof(oid),
                                           reinterpret_cast<u_char*>(wideName.data()), &left);
            });
        } else {
            ours = encode([&](uint8_t* p, size_t room) {
                uint64_t left = room, count = name.size();
                return CASN1().snmp_build_var_op(p, name.data(), &count, c.tag, c.count, c.octets,
                                                 &left);
            });
            theirs = encode([&](uint8_t* p, size_t room) {
                size_t left = room, count = wideName.size();
                return ::snmp_build_var_op(p, wideName.data(), &count, c.tag, c.count,
                                           const_cast<u_char*>(c.octets), &left);
            });
        }
        ASSERT_EQ(hex(ours), hex(theirs)) << "tag " << int(c.tag);

        // Their reader finds our name, tag and value where we put them, and ours theirs.
        oid theirName[128];
        size_t theirCount = 128, theirValueLength = 0, theirLeft = ours.size();
        u_char theirTag = 0;
        u_char* theirValue = nullptr;
        ASSERT_NE(::snmp_parse_var_op(ours.data(), theirName, &theirCount, &theirTag,
                                      &theirValueLength, &theirValue, &theirLeft),
                  nullptr);
        uint32_t ourName[100];
        uint64_t ourCount = 100, ourValueLength = 0, ourLeft = theirs.size();
        uint8_t ourTag = 0;
        const uint8_t* ourValue = nullptr;
        CASN1().snmp_parse_var_op(theirs.data(), ourName, &ourCount, &ourTag, &ourValueLength,
                                  &ourValue, &ourLeft);
        EXPECT_EQ(std::vector<oid>(theirName, theirName + theirCount), wideName);
        EXPECT_EQ(std::vector<uint32_t>(ourName, ourName + ourCount), name);
        EXPECT_EQ(ourTag, theirTag);
        EXPECT_EQ(ourValueLength, theirValueLength);
        EXPECT_EQ(ourValue - theirs.data(), theirValue - ours.data());
        EXPECT_EQ(ourLeft, 0u);
        EXPECT_EQ(theirLeft, 0u);
    }
}

} // namespace
