// class_a/prst_generic/CPrstIPAddressRange.h
#pragma once
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CIPAddressRange.h"

#include <string>

namespace qel {

/// An address range kept in two columns that the derived range names (with its class and
/// table): the range's accessors read and write the two attributes. Its text form is the
/// first address, "-" and the last; a text without "-" is a range of one address.
class CPrstIPAddressRange : public CIPAddressRange,
                            public CIPersistentObject<CPrstIPAddressRange> {
public:
    /// A new range, both addresses not set.
    CPrstIPAddressRange(CPrstContext* context, const std::string& className,
                        const std::string& table, const std::string& firstColumn,
                        const std::string& lastColumn, bool persistent);
    CPrstIPAddressRange(CPrstContext* context, const std::string& className,
                        const std::string& table, const std::string& firstColumn,
                        const std::string& lastColumn, const CIPAddress& first,
                        const CIPAddress& last, bool persistent);
    /// The stored range of the identity, whose columns load from its row.
    CPrstIPAddressRange(CPrstContext* context, const std::string& table,
                        const std::string& firstColumn, const std::string& lastColumn,
                        const CPrstID& id, bool persistent);
    CPrstIPAddressRange(CPrstController* controller, const std::string& table,
                        const std::string& firstColumn, const std::string& lastColumn,
                        const CPrstID& id);
    ~CPrstIPAddressRange() override;

    static const std::string& prstClassName();

    const CIPAddress& first() const override { return _first.value(); }
    CIPAddress& first() override { return _first.modify(); }
    const CIPAddress& first(const CIPAddress& address) override { return _first.value(address); }
    const CIPAddress& last() const override { return _last.value(); }
    const CIPAddress& last(const CIPAddress& address) override { return _last.value(address); }
    CIPAddress& last() override { return _last.modify(); }

    /// "<first>-<last>" or "<address>"; a bad address throws and changes nothing.
    void string(const std::string& text) override;
    std::string string() const override;
    std::string levelClassName() const override { return prstClassName(); }

private:
    CPrstAttr<CIPAddress> _first;
    CPrstAttr<CIPAddress> _last;
};

extern template class CIPersistentObject<CPrstIPAddressRange>;

} // namespace qel
