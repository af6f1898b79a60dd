// class_a/standard/CVarbind.cpp
#include "class_a/standard/CVarbind.h"

#include "class_a/standard/qel_text.h"

namespace qel {

CVarbind::CVarbind(const CSnmpOid& oid) : _oid(oid) {}

CVarbind::CVarbind(const CSnmpOid& oid, const CASNType& type, const qel::CVariant& value)
    : _oid(oid), _type(type), _value(value) {}

CVarbind::CVarbind(const std::string& text) {
    string(text);
}

CVarbind::~CVarbind() = default;

void CVarbind::string(const std::string& text) {
    std::string rest = text;
    std::string head;
    if (!qel_text::token(rest, '=', head, '\''))
        head.clear();
    std::string identifier;
    if (!qel_text::token(head, ';', identifier, '\''))
        identifier.clear();
    // What is left of the head after the first ';' is the type name.
    _type = head;
    _oid = CSnmpOid(identifier, '.');
    const CVariantType kind = _type.variantType();
    try {
        _value = qel::CVariant(kind, rest);
    } catch (const qel::CException&) {
        // The variant's reader takes no byte sequence of fewer than two bytes, but that is
        // how one byte ("0A") or none is written.
        if (kind.value() != CVariantType::HEXSTORE)
            throw;
        qel::CHexStore bytes(16, "-");
        bool read = false;
        try {
            read = bytes.parse(rest.c_str());
        } catch (const qel::CException&) {
        }
        if (!read)
            throw;
        _value = qel::CVariant(bytes);
    }
}

std::string CVarbind::string() const {
    return _oid.string() + ";" + _type.string() + "=" + _value.string();
}

} // namespace qel
