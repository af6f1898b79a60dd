// class_a/oodb_persistence/tests/CPrstAttrRegistryTest.cpp
#include "class_a/oodb_persistence/CPrstAttrRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace qel;

namespace {

// The keys a DHCPv4 binding and its secured-object record register, in their constructors'
// order (not key order), and one of a longer table name that shares a prefix.
const char* const kKeys[] = {
    "dhcp_abindings4\\OPTIONS",        "dhcp_abindings4\\IPADDR",
    "dhcp_abindings4\\RELAY",          "dhcp_abindings4\\BOOT_PROTO",
    "dhcp_abindings4\\LEASE_COMMIT",   "dhcp_abindings4\\LEASE_EXPIRE",
    "dhcp_abindings4\\LEASE_DURATION", "dhcp_abindings4\\FIXED",
    "dhcp_abindings4\\TID_TYPE",       "dhcp_abindings4\\TID",
    "dhcp_abindings4\\POOL_OID",       "dhcp_abindings4\\BINDINGS_COUNT",
    "dhcp_abindings4\\TID_COUNT",      "dhcp_abindings4\\ACCOUNT_OID",
    "dhcp_abindings4\\POLICIES",       "dhcp_abindings4\\CLIENT_ID",
    "dhcp_abindings4\\SECURED_OBJ",    "dhcp_abindings4\\OID",
    "qel_secured_obj\\DOMAINS",        "qel_secured_obj\\OWNER",
    "dhcp_abindings4x\\IPADDR",        "dhcp_abindings\\IPADDR",
};

// Distinct stand-ins for the attributes; the registry never dereferences them.
CIPrstAttr* attributeOf(size_t i) {
    // Addresses lie 16 apart from 0x1000 on, so index 3 gives 0x1030. Different indexes give
    // different pointers, and none of them is null.
    return reinterpret_cast<CIPrstAttr*>(static_cast<uintptr_t>(0x1000 + 16 * i));
}

// Compares the registry with a std::map that received the same calls: size, walking order, and the
// look-up of each key in the list, present or absent. A fatal assertion returns only from this
// helper, so the calling test goes on with its next step.
void expectSame(const CPrstAttrRegistry& registry, const std::map<std::string, CIPrstAttr*>& map,
                const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(registry.size(), map.size());
    EXPECT_EQ(registry.empty(), map.empty());
    std::vector<std::pair<std::string, CIPrstAttr*>> walked;
    for (const auto& [key, attribute] : registry)
        walked.emplace_back(key, attribute);
    // The map iterates in byte order of its keys, and that is the order the registry must walk in,
    // whatever the order of registration was.
    const std::vector<std::pair<std::string, CIPrstAttr*>> expected(map.begin(), map.end());
    EXPECT_EQ(walked, expected) << "key order";
    for (const char* key : kKeys) {
        EXPECT_EQ(registry.count(key), map.count(key)) << key;
        const auto it = registry.find(key);
        const auto known = map.find(key);
        if (known == map.end()) {
            EXPECT_TRUE(it == registry.end()) << key;
        } else {
            // Must be fatal, because the lines after it dereference the iterator.
            ASSERT_TRUE(it != registry.end()) << key;
            EXPECT_EQ(it->first, known->first);
            EXPECT_EQ(it->second, known->second);
        }
    }
}

} // namespace

TEST(CPrstAttrRegistry, KeepsKeyOrderFindsAndRefusesAsAMapDoes) {
    // Registrations in constructor order, a second registration of every key, then the
    // unregistrations of a destructor (reverse order) interleaved with registrations again:
    // after every step the registry reads as a std::map given the same calls.
    CPrstAttrRegistry registry;
    std::map<std::string, CIPrstAttr*> map;
    const size_t count = std::size(kKeys);
    for (size_t i = 0; i < count; ++i) {
        // Returns an iterator and a flag, as the map's function does, and the iterator must
        // already point at the new entry.
        const auto [it, added] = registry.try_emplace(kKeys[i], attributeOf(i));
        const bool mapAdded = map.try_emplace(kKeys[i], attributeOf(i)).second;
        EXPECT_EQ(added, mapAdded) << kKeys[i];
        EXPECT_EQ(it->first, kKeys[i]);
        EXPECT_EQ(it->second, attributeOf(i));
        expectSame(registry, map, std::string("added ") + kKeys[i]);
    }
    for (size_t i = 0; i < count; ++i) {
        // Offers another address under the same key. With 22 keys, index 0 now comes with the
        // address of index 22, so an overwritten entry could be told from the first one.
        const auto [it, added] = registry.try_emplace(kKeys[i], attributeOf(count + i));
        EXPECT_FALSE(added) << kKeys[i];
        EXPECT_EQ(it->second, attributeOf(i)) << "the first registration stays";
    }
    expectSame(registry, map, "every key twice");
    // A fixed seed gives the same sequence on every run, so a failing step can be repeated.
    uint32_t seed = 12345;
    for (size_t step = 0; step < 200; ++step) {
        // Unsigned arithmetic wraps modulo 2 to the power of 32, which is well defined and is what
        // the generator relies on.
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped. The first round gives 3554416254, shifted 13884438, and modulo 22 that is index
        // 18, the DOMAINS key, which is present and so gets erased.
        const size_t i = (seed >> 8) % count;
        const auto it = registry.find(kKeys[i]);
        if (it != registry.end()) {
            const auto next = registry.erase(it);
            const auto mapNext = map.erase(map.find(kKeys[i]));
            // Both containers must agree on whether anything follows the erased entry. The key is
            // compared only if something does, since an end iterator must not be dereferenced.
            EXPECT_EQ(next == registry.end(), mapNext == map.end());
            if (next != registry.end())
                EXPECT_EQ(next->first, mapNext->first) << "erase gives the next entry";
        } else {
            registry.try_emplace(kKeys[i], attributeOf(i));
            map.try_emplace(kKeys[i], attributeOf(i));
        }
        expectSame(registry, map, "step " + std::to_string(step) + " on " + kKeys[i]);
    }
    // Erasing from the front until nothing is left covers the step from one entry to none; the
    // registration afterwards shows that an emptied registry can be used again.
    while (!registry.empty())
        registry.erase(registry.begin());
    map.clear();
    expectSame(registry, map, "emptied");
    registry.try_emplace(kKeys[3], attributeOf(3));
    map.try_emplace(kKeys[3], attributeOf(3));
    expectSame(registry, map, "registered again after emptying");
}

TEST(CPrstAttrRegistry, FindsATableAndColumnAsTheirJoinedKey) {
    // Tables that are prefixes of each other, characters on both sides of the backslash in
    // byte order ('4' and upper case below it, '_' and lower case above), keys split at
    // another backslash, and absent pairs next to present ones.
    CPrstAttrRegistry registry;
    for (size_t i = 0; i < std::size(kKeys); ++i)
        registry.try_emplace(kKeys[i], attributeOf(i));
    // A key with two backslashes can be reached by two splits, t with a\b and t\a with b, and both
    // must find this entry.
    registry.try_emplace("t\\a\\b", attributeOf(99));
    struct Pair { const char* table; const char* column; };
    const Pair kPairs[] = {
        {"dhcp_abindings4", "IPADDR"},  {"dhcp_abindings4x", "IPADDR"},
        {"dhcp_abindings", "IPADDR"},   {"dhcp_abindings4", "IPADD"},
        {"dhcp_abindings4", "IPADDRS"}, {"dhcp_abindings4", ""},
        {"dhcp_abindings", "4\\IPADDR"}, {"dhcp_abindings4\\IPADDR", ""},
        {"dhcp_abindings4", "OID"},     {"dhcp_abindings4", "OPTIONS"},
        {"qel_secured_obj", "DOMAINS"}, {"qel_secured_obj", "OWNER"},
        {"qel_secured_ob", "j\\OWNER"},  {"qel_secured_obj", "ZZZ"},
        {"", "IPADDR"},                 {"zzz", "A"},
        {"t", "a\\b"},                  {"t\\a", "b"},
        {"t\\a\\b", ""},                {"t", "a"},
    };
    // Some pairs would be found wrongly if table and column were compared without the backslash
    // between them: dhcp_abindings with 4\IPADDR runs together into a registered key, but properly
    // joined it is a different key and absent.
    for (const Pair& pair : kPairs) {
        const std::string key = std::string(pair.table) + "\\" + pair.column;
        const auto joined = registry.find(key);
        const auto split = registry.find(pair.table, pair.column);
        // Equal iterators also cover the case where both searches find nothing. The three checks
        // after the loop therefore pin down two hits and one miss.
        EXPECT_TRUE(joined == split) << pair.table << " | " << pair.column;
    }
    EXPECT_TRUE(registry.find("dhcp_abindings4", "IPADDR") != registry.end());
    EXPECT_TRUE(registry.find("t", "a\\b") != registry.end());
    EXPECT_TRUE(registry.find("dhcp_abindings4", "IPADD") == registry.end());
}
