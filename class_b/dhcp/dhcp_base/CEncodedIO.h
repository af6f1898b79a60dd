// class_b/dhcp/dhcp_base/CEncodedIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CValueIO.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"

namespace qel {

/// The converter of containers: options whose value is a list of child options, each a
/// tag/length/value record of its own in the payload. DHCPv4 children split into several
/// instances (RFC 3396) are joined again before they are decoded; DHCPv4 has the pad and end
/// options, DHCPv6 neither. A child that fails to decode is skipped and recorded in the input
/// context. The subclasses give the children's tag-path prefix, parent and vendor id.
class CEncodedIO : public CValueIO<COptionPtr> {
public:
    explicit CEncodedIO(CDHCPContext* context) : CValueIO(context) {}
    ~CEncodedIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    /// The payload as read when the container keeps it, else the header and the children.
    uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                        COption& option, COptionOutputContext& context) override;
    /// An estimate: the children's value lengths (at least 1 when there is a child).
    uint32_t valueSize(const Values& values, const COption& option) const override;
    /// "{ name = text }" per child, or one JSON object per child.
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;

    /// Whether the container writes the payload it was read from instead of its children: a
    /// sub-option container whose payload did not decode whole (a child that failed or has no
    /// definition, records that break off), and DHCPv4's relay agent information, which a
    /// server echoes as received. The children are still read, for reading only.
    bool keepsRaw() const { return _keepsRaw; }
    const std::vector<uint8_t>& raw() const { return _raw; }
    /// Lets the kept payload go (its room stays for the next read).
    void clearRaw() {
        _keepsRaw = false;
        _raw.clear();
    }
    void copyRaw(const CEncodedIO& other) {
        _keepsRaw = other._keepsRaw;
        _raw = other._raw;
    }
    virtual CTagPath subTagPath(const COption& container) const = 0;
    virtual COption* subParent(COption& container) const = 0;
    /// Pushes the vendor id of the container's children on the read's stack and returns it
    /// (valid until that entry is popped).
    virtual const CVendorID& pushVendorID(const COption& container,
                                          COptionInputContext& context) = 0;

protected:
    /// A container has no type field of its own.
    bool _readsTypeField() const override { return false; }
    /// Withdrawn when no child writes anything.
    bool _withdrawn(const uint8_t* value, const uint8_t* end,
                    const COptionOutputContext&) const override {
        return end == value;
    }
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                COption& option, COptionOutputContext& context) override;
    /// Children check their own room as they are written.
    bool _writesInOnePass() const override { return true; }
    /// The children's text and JSON forms, shared with the fixed-offset converter.
    static std::string childrenText(const Values& values, bool json);
    /// Reads "{ name = value }" elements (json false) or JSON objects (json true) into children
    /// of the given parent, located under the prefix and vendor id.
    static void readChildren(const std::string& text, Values& values, COption& container,
                             COption* parent, const CTagPath& prefix, const CVendorID& vendorID,
                             COptionInputContext& context, bool json);

private:
    std::vector<uint8_t> _raw;
    bool _keepsRaw = false;
};

} // namespace qel
