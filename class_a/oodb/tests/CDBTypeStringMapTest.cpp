// class_a/oodb/tests/CDBTypeStringMapTest.cpp
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

} // namespace

// The sanitizers keep their own allocator, so the count is taken in the plain build only.
#if defined(QEL_ASAN_BUILD)
#define QEL_COUNT_ALLOCATIONS 0
#else
#define QEL_COUNT_ALLOCATIONS 1

// Counts the allocations of the calling thread while counting is on.
void* operator new(std::size_t size) {
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

using namespace qel;

TEST(CDBTypeStringMapLookup, IgnoresCaseWithoutAllocating) {
    if (!QEL_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocations are counted in the plain build";
    CDBTypeStringMap types;
    types["DHCP_CLIENT_IDENTIFIER_TEXT"] = CDBFieldType::dbTypeHexStore();
    types["PK"] = CDBFieldType::keyType();
    const std::string lower = "dhcp_client_identifier_text";
    const std::string missing = "dhcp_client_identifier_textx";
    const std::string tag = "[__DB_TYPE_HEX_STORE__]";
    CDBFieldType type;
    type = tag; // the tag table exists before counting starts
    counting = true;
    const bool found = types.exists(lower);
    const std::string& value = types.get(lower);
    const bool absent = types.exists(missing);
    const auto it = types.find("pK");
    type = value;
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(found);
    EXPECT_FALSE(absent);
    EXPECT_EQ(value, tag);
    ASSERT_NE(it, types.end());
    EXPECT_EQ(it->second, "[__DB_TYPE_LONG__]");
    EXPECT_EQ(type.code(), CDBFieldType::HexStore);
    // The counter sees what a case-folding copy would cost.
    counting = true;
    const std::string folded(lower.size() * 4, 'X');
    counting = false;
    EXPECT_EQ(allocations, 1);
}
