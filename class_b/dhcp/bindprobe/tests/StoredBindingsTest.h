// class_b/dhcp/bindprobe/tests/StoredBindingsTest.h
#pragma once
// Lease bindings stored through the DHCP records on Firebird, on a context that knows the
// shipped option definitions.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

template <int FAMILY>
class StoredBindings : public lease::test::LeaseFirebirdTest {
protected:
    StoredBindings() : LeaseFirebirdTest(FAMILY) {}
    void SetUp() override {
        LeaseFirebirdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        defineShipped(*context, FAMILY);
    }
    /// stopWaitingForTheDisk, then the set-up made again.
    void writeWithoutWaitingForTheDisk() {
        stopWaitingForTheDisk();
        open();
        defineShipped(*context, FAMILY);
    }
    /// A committed binding that has `left` seconds to run (-1: infinite).
    template <class C>
    void store(const std::string& address, const std::string& client, int64_t left,
               int64_t ago = 10, const std::string& relay = "") {
        storeLease<C>(address, client, ago, left < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ago + left),
                      relay);
    }
    /// A committed binding of a lease of `duration` seconds committed `ago` seconds back (a
    /// released one has the seconds it ran).
    template <class C>
    void storeLease(const std::string& address, const std::string& client, int64_t ago,
                    uint32_t duration, const std::string& relay = "") {
        auto record = fresh<CIPrstBinding, C>();
        record->setIPAddress(CIPAddress(address));
        if (!relay.empty())
            record->setRelay(CIPAddress(relay));
        record->setClientId(CHexStore(client));
        record->setLeaseCommit(CTimeT(nowSeconds() - ago));
        record->setLeaseDuration(duration);
        record->commit(kPrstArgument, kPrstDBMode);
    }
    /// A committed address pool of the range.
    template <class C>
    void pool(const std::string& name, const std::string& first, const std::string& last) {
        auto record = this->template fresh<CIPrstPool, C>();
        record->string("name=" + name + "\nrangestart=" + first + "\nrangestop=" + last +
                       "\nrelay=" + first +
                       "\nvalid_lt=3600\nprefix_len=" + (FAMILY == 4 ? "24" : "64") + "\n");
        record->commit(kPrstArgument, kPrstDBMode);
    }
    /// A committed stored packet of the type, found by the two ids.
    void storePacket(const std::string& type, const std::vector<unsigned char>& raw,
                     const std::string& primary, const std::string& secondary) {
        auto record = this->template fresh<CPrstPkt, CPrstPkt>();
        record->setPktType(type);
        record->setPkt(CHexStore(raw.data(), raw.size(), "-"));
        record->setPrimaryID(CHexStore(primary));
        record->setSecondaryID(CHexStore(secondary));
        record->commit(kPrstArgument, kPrstDBMode);
    }
    std::shared_ptr<CILeaseQueryRecords> records() {
        return std::make_shared<CPrstLeaseQueryRecords>(context.get());
    }
};

} // namespace qel::test
