// class_a/standard/CVarbind.h
#pragma once
#include "class_a/standard/CASNType.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/CSnmpOid.h"
#include "class_a/standard/CVariant.h"

#include <string>

namespace qel {

/// An SNMP variable binding: object identifier, SNMP type and value, written as one line
/// "1.3.6.1.2.1.1.5.0;string=server1".
class CVarbind : public qel::CObject {
public:
    CVarbind() = default;
    explicit CVarbind(const CSnmpOid& oid);
    CVarbind(const CSnmpOid& oid, const CASNType& type, const qel::CVariant& value);
    explicit CVarbind(const std::string& text);
    CVarbind(const CVarbind&) = default;
    CVarbind& operator=(const CVarbind&) = default;
    ~CVarbind() override;

    const CSnmpOid& oid() const { return _oid; }
    void oid(const CSnmpOid& oid) { _oid = oid; }
    const CASNType& type() const { return _type; }
    CASNType& type() { return _type; }
    void type(const CASNType& type) { _type = type; }
    const qel::CVariant& value() const { return _value; }
    void value(const qel::CVariant& value) { _value = value; }

    /// Reads "identifier;type=value": the type by name, then the identifier, then the value as
    /// a variant of the type's kind. A string value is taken exactly as written and a byte
    /// sequence may have any number of bytes, so that the text written reads back to the same
    /// binding. A failure keeps what was set before it.
    void string(const std::string& text) override;
    std::string string() const override;

private:
    CSnmpOid _oid;
    CASNType _type;
    qel::CVariant _value;
};

} // namespace qel
