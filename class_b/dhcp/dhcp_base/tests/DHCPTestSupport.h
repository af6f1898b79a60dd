// class_b/dhcp/dhcp_base/tests/DHCPTestSupport.h
#pragma once
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/COptionPtrPool.h"
#include "class_b/dhcp/dhcp_base/CVendorLookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dhcp::test {

/// A protocol-family object with the DHCPv4 (1-byte tag and length, end 255) or DHCPv6 (2-byte
/// tag and length, no end option) widths; a test may change them.
class TestFamily : public CIDHCPProtocolFamily {
public:
    // Every family other than 4 gets the 2-byte widths. The end value 0xFFFFFFFF cannot be met in
    // a 2-byte tag, whose largest value is 65535, so no tag read from the bytes ends an area.
    explicit TestFamily(int family)
        : _family(family), tag(family == 4 ? 1 : 2), length(family == 4 ? 1 : 2),
          type(1), end(family == 4 ? 255 : 0xFFFFFFFFu) {}
    CProtocolFamily family() const override { return CProtocolFamily(_family); }
    uint32_t tagWidth() const override { return tag; }
    uint32_t lengthWidth() const override { return length; }
    uint32_t typeWidth() const override { return type; }
    uint32_t endTag() const override { return end; }
    // This follows the current _family, so a test that sets it to 0 gets an UNKNOWN address, while
    // the widths stay as the constructor chose them.
    qel::CIPAddress defaultAddress() const override {
        return qel::CIPAddress(_family == 4 ? qel::CIPAddress::IPV4
                               : _family == 6 ? qel::CIPAddress::IPV6
                                              : qel::CIPAddress::UNKNOWN);
    }

    int _family;
    uint32_t tag, length, type, end;
};

// Declared ahead because the two classes need each other: the provider takes a context pointer,
// and the context holds the provider by value.
class TestContext;

/// The services of one test context: its catalogues, factory, evaluator and per-thread pools.
class TestProvider : public CIDHCPFamilyProvider {
public:
    TestProvider(TestContext* context, int family);
    COptionLookupPtr optionLookup() override { return lookup; }
    CVendorLookupPtr vendorLookup() override { return vendors; }
    COptionFactoryPtr optionFactory() override { return factory; }
    CExpEvalPtr expressionEvaluator() override { return evaluator; }
    CIDHCPProtocolFamily* familyObject() override { return &familyObject_; }
    // Gives the calling thread its own pool, made on its first call, or null when a test has
    // turned pooling off.
    COptionPtrPool* optionPointerPool() override {
        if (!pooled)
            return nullptr;
        // The lock covers the map alone. The pool is used after the lock is released, which works
        // because each running thread has a different id and so a different pool. The pointer
        // stays valid while other threads add entries, since map nodes do not move and the pool is
        // held by unique_ptr.
        std::lock_guard<std::mutex> guard(_lock);
        auto& pool = _pools[std::this_thread::get_id()];
        if (!pool)
            pool = std::make_unique<COptionPtrPool>();
        return pool.get();
    }

    TestFamily familyObject_;
    COptionLookupPtr lookup;
    CVendorLookupPtr vendors;
    COptionFactoryPtr factory;
    CExpEvalPtr evaluator;
    // Read outside the lock, so set it before other threads start to ask for pools.
    bool pooled = true;

private:
    std::mutex _lock;
    std::map<std::thread::id, std::unique_ptr<COptionPtrPool>> _pools;
};

/// A DHCP context of family 4 or 6 with its own catalogue, filled by define.
class TestContext : public CDHCPContext {
public:
    // The provider receives this while the context is still being built. The base class is
    // complete by then, but familyProvider must not be used until the provider member has been
    // constructed.
    explicit TestContext(int family, CMasterController* controller = nullptr)
        : CDHCPContext(controller, family == 6 ? "test-dhcpv6" : "test-dhcpv4"),
          provider(this, family) {}
    // The method is const but hands out a changeable provider, hence the cast. The provider is a
    // member, so the pointer is good only as long as the context lives.
    CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<TestProvider*>(&provider);
    }
    TestFamily& familyObject() { return provider.familyObject_; }

    /// Files a definition given as record text ("tagpath=...\ntype=...\nname=...").
    COptionAttributesPtr define(const std::string& record) {
        COptionAttributesPtr definition(new COptionAttributes());
        definition->string(record);
        COptionLookup::Definitions map;
        // The key joins tag path and vendor id, so one path can have separate definitions for
        // different vendors.
        map[COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
        provider.lookup->add(map);
        return definition;
    }
    COptionAttributesPtr define(const std::string& path, const std::string& type,
                                const std::string& name, const std::string& more = "") {
        // The extra text comes last and may hold several lines. For example "200/1", "8bit",
        // "field" gives "tagpath=200/1", "type=8bit" and "name=field", each on its own line.
        return define("tagpath=" + path + "\ntype=" + type + "\nname=" + name + "\n" + more);
    }
    void vendor(const std::string& vendorClass, int32_t enterprise) {
        CVendorLookup::Definitions map;
        map[vendorClass] = CVendorAttributesPtr(
            new CVendorAttributes(CVendorID(enterprise), "vendor", vendorClass, ""));
        provider.vendors->add(map);
    }

    COptionPtr store(const std::string& name = "test-options", const std::string& prefix = "") {
        return provider.factory->createStore(name, prefix);
    }
    // The tag is one level and not a path. For a field such as 20/2, pass tag 2 with the record as
    // parent, then append the result to the record as a separate step.
    COptionPtr create(uint32_t tag, COption* parent = nullptr, int32_t vendor = 0) {
        return provider.factory->createByTag(static_cast<int32_t>(tag), CVendorID(vendor), parent,
                                             true);
    }

    TestProvider provider;
};

// Defined after TestContext because the class must be complete before its pointer can convert to a
// base class pointer. The context is still under construction here.
inline TestProvider::TestProvider(TestContext* context, int family)
    : familyObject_(family), lookup(new COptionLookup(nullptr)), vendors(new CVendorLookup(nullptr)),
      factory(new COptionFactory(context)), evaluator(new qel::CExpEval(nullptr)) {}

/// Bytes from hexadecimal text; blanks between pairs are ignored.
inline std::vector<uint8_t> bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    std::string digits;
    // Dashes and colons are dropped as well as blanks, so "0C-01:41" and "0C 01 41" give the same
    // three bytes.
    for (char c : hex)
        if (c != ' ' && c != '-' && c != ':')
            digits += c;
    // Testing i + 1 keeps empty text from wrapping the unsigned size below zero. A last digit
    // without a partner is left out.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

/// Upper-case hexadecimal pairs separated by blanks.
inline std::string hex(const uint8_t* data, size_t size) {
    std::string text;
    // Exactly enough for a blank, two digits and the closing null.
    char pair[4];
    for (size_t i = 0; i < size; ++i) {
        // The first pair has no blank before it, so n bytes give 3n - 1 characters.
        // FixedRecordWriteTest cuts its buffer text by that count.
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", data[i]);
        text += pair;
    }
    return text;
}
inline std::string hex(const std::vector<uint8_t>& data) { return hex(data.data(), data.size()); }

/// Reads the value bytes into the option.
inline void readValue(COptionPtr option, const std::vector<uint8_t>& value) {
    COptionInputContext context(nullptr, option.get());
    option->valueInput(value.data(), static_cast<uint32_t>(value.size()), context);
}

/// Writes the whole option (header and value) and returns the bytes.
inline std::vector<uint8_t> writeOption(COptionPtr option, uint32_t capacity = 4096) {
    // One byte more than the option is told about serves as a guard. The 0xEE filling also makes
    // gaps visible, since places the write skips come back as EE.
    std::vector<uint8_t> buffer(capacity + 1, 0xEE);
    COptionOutputContext context(option.get());
    uint8_t* end = option->fullOutput(buffer.data(), capacity, context);
    // EXPECT is needed here because the fatal ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(buffer[capacity], 0xEE) << "written past the capacity";
    return std::vector<uint8_t>(buffer.data(), end);
}

/// Writes the value only.
inline std::vector<uint8_t> writeValue(COptionPtr option, uint32_t capacity = 4096) {
    std::vector<uint8_t> buffer(capacity + 1, 0xEE);
    COptionOutputContext context(option.get());
    uint8_t* end = option->valueOutput(buffer.data(), capacity, context);
    EXPECT_EQ(buffer[capacity], 0xEE) << "written past the capacity";
    // The returned end pointer sets the length, so an option that writes nothing gives an empty
    // vector.
    return std::vector<uint8_t>(buffer.data(), end);
}

/// Reads an option area into the store and returns the input context's skipped count.
inline uint32_t readArea(COptionPtr store, const std::vector<uint8_t>& area) {
    // The context gets the start of the area, where readValue passes null because it has a lone
    // value and no area around it.
    COptionInputContext context(area.data(), store.get());
    store->valueInput(area.data(), static_cast<uint32_t>(area.size()), context);
    // A refused option is counted and reading goes on. In family 4, with 200 defined as 8bit, the
    // area "C8 00 0C 01 41" returns 1 and still stores option 12.
    return context.skippedCount();
}

} // namespace dhcp::test
