// class_b/dhcp/dhcp_database/CPrstPkt.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A stored DHCP packet as it was on the wire, with its type, the client keys it is found by
/// (primary and secondary id), the relay agent's remote, circuit and subscriber ids and the
/// device account, in "dhcp_pkts" and the family digit. Its text form is key=value lines
/// followed by the options of the packet rebuilt from the stored bytes. No two packets share
/// type, primary and secondary id: PKT_KEY holds a digest of the three, under a unique index
/// (the ids themselves are too long for one Firebird key), and a commit refuses a duplicate.
/// One thread.
class CPrstPkt : public qel::CPersistentSecuredObject<CPrstPkt> {
    using Base = qel::CPersistentSecuredObject<CPrstPkt>;

public:
    explicit CPrstPkt(CPrstDHCPContext* context, bool persistent = true);
    CPrstPkt(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// Copies the bases and every column for the new record.
    CPrstPkt(const CPrstPkt& other);
    ~CPrstPkt() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static std::string tableOf(const CPrstDHCPContext* context);

    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    const std::string& pktType() const { return _pktType.value(); }
    void setPktType(const std::string& type) { _pktType.value(type); }
    const qel::CHexStore& pkt() const { return _pkt.value(); }
    void setPkt(const qel::CHexStore& bytes) { _pkt.value(bytes); }
    const qel::CHexStore& primaryID() const { return _primaryID.value(); }
    void setPrimaryID(const qel::CHexStore& id) { _primaryID.value(id); }
    const qel::CHexStore& secondaryID() const { return _secondaryID.value(); }
    void setSecondaryID(const qel::CHexStore& id) { _secondaryID.value(id); }
    const qel::CHexStore& remoteID() const { return _remoteID.value(); }
    void setRemoteID(const qel::CHexStore& id) { _remoteID.value(id); }
    const qel::CHexStore& circuitID() const { return _circuitID.value(); }
    void setCircuitID(const qel::CHexStore& id) { _circuitID.value(id); }
    const std::string& subscriberID() const { return _subscriberID.value(); }
    void setSubscriberID(const std::string& id) { _subscriberID.value(id); }
    int32_t accountOID() const { return _accountOID.value(); }
    void setAccountOID(int32_t oid) { _accountOID.value(oid < 0 ? 0 : oid); }
    /// The stored key of the last commit.
    const std::string& pktKey() const { return _pktKey.value(); }
    /// Hex SHA-1 of the length-prefixed type, primary and secondary id texts.
    static std::string keyOf(const std::string& type, const qel::CHexStore& primary,
                             const qel::CHexStore& secondary);

    /// Stamps PKT_KEY; refuses a changed packet whose type and ids another one has.
    void commit(int32_t argument, int32_t mode) override;

    /// A packet of the context's family rebuilt from the stored bytes.
    CDHCPPacketPtr rebuild() const;

    void string(const std::string& text) override;
    std::string string() const override;
    std::string levelClassName() const override { return prstClassName(); }
    std::string sqlColumn(const std::string& key) const override;
    CPrstPkt* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstPkt* _newInstance(bool persistent) override;
    /// Kind 135, identified by "PRIMARY_ID" and "PKT_TYPE".
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;
    virtual void assign(const CPrstPkt& other);
    virtual void _set(const qel::CStringMap& map);

    CPrstPkt& operator=(const CPrstPkt& other);
    CPrstPkt& operator=(const qel::CStringMap& map);

    ObjectListPtr selectByPrimaryID(const qel::CHexStore& id, int32_t mode, int32_t batch);
    ObjectListPtr selectByPrimaryIDAndType(const std::string& type, const qel::CHexStore& id,
                                           int32_t mode, int32_t batch);
    ObjectListPtr selectBySecondaryID(const qel::CHexStore& id, int32_t mode, int32_t batch);
    /// The table's records the two look-ups above make objects of, in the same order.
    void selectRowsByPrimaryID(const qel::CHexStore& id, int32_t mode, int32_t batch,
                               qel::CDBRecordBatch& rows);
    void selectRowsBySecondaryID(const qel::CHexStore& id, int32_t mode, int32_t batch,
                                 qel::CDBRecordBatch& rows);
    ObjectListPtr selectByRemoteID(const qel::CHexStore& id, int32_t mode, int32_t batch);
    ObjectListPtr selectByCircuitID(const qel::CHexStore& id, int32_t mode, int32_t batch);
    ObjectListPtr selectBySubscriberID(const std::string& id, int32_t mode, int32_t batch);

private:
    /// The columns for the context, over the base made from BASE_ARGS; what the public
    /// constructors share.
    template <class... BASE_ARGS>
    CPrstPkt(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base);

    ObjectListPtr _select(const char* statement, const char* column, const std::string& value,
                          int32_t mode, int32_t batch);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<std::string> _pktType;
    qel::CPrstAttr<qel::CHexStore> _pkt;
    qel::CPrstAttr<qel::CHexStore> _primaryID;
    qel::CPrstAttr<qel::CHexStore> _secondaryID;
    qel::CPrstAttr<qel::CHexStore> _remoteID;
    qel::CPrstAttr<qel::CHexStore> _circuitID;
    qel::CPrstAttr<std::string> _subscriberID;
    qel::CPrstAttr<int32_t> _accountOID;
    qel::CPrstAttr<std::string> _pktKey;
};

extern template class CIPersistentObject<CPrstPkt>;
extern template class CFirstClassObject<CPrstPkt>;
extern template class CPersistentSecuredObject<CPrstPkt>;

} // namespace qel
