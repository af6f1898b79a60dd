// class_a/prst_generic/CPrstIPAddress.h
#pragma once
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/standard/CIPAddress.h"

#include <cstdint>
#include <string>

namespace qel {

/// One IP address in "qel_address" with the key and table of the record it belongs to (a
/// pool keeps its addresses so). Its text form is the address alone.
class CPrstIPAddress : public CIPersistentObject<CPrstIPAddress> {
public:
    explicit CPrstIPAddress(CPrstContext* context, bool persistent = true);
    CPrstIPAddress(CPrstContext* context, const CIPAddress& address, bool persistent);
    CPrstIPAddress(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstIPAddress(CPrstController* controller, const CPrstID& id, int);
    ~CPrstIPAddress() override;

    static const std::string& prstClassName();
    static const std::string& addressTable();

    CPrstIPAddress& assign(const CPrstIPAddress& other);
    const CIPAddress& address() const { return _address.value(); }
    void setAddress(const CIPAddress& address) { _address.value(address); }
    int32_t srcPk() const { return _srcPk.value(); }
    void setSrcPk(int32_t key) { _srcPk.value(key); }
    const std::string& srcTable() const { return _srcTable.value(); }
    void setSrcTable(const std::string& table) { _srcTable.value(table); }

    /// Sets the address from its text (IPv6 when it holds ":"); a bad text throws and
    /// changes nothing.
    void string(const std::string& text) override;
    std::string string() const override { return address().string(); }
    std::string levelClassName() const override { return prstClassName(); }
    CPrstIPAddress* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstIPAddress* _newInstance(bool persistent) override;

private:
    CPrstAttr<CIPAddress> _address;
    CPrstAttr<int32_t> _srcPk;
    CPrstAttr<std::string> _srcTable;
};

extern template class CIPersistentObject<CPrstIPAddress>;

} // namespace qel
