// class_a/oodb/CDBFormalFieldType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

class CDBFieldType;

/// A column or argument type as people write it in spec files and stored queries ("long",
/// "ip", "hex_store"), held as the field-type code of CDBFieldType.
class CDBFormalFieldType {
public:
    /// The code of the formal name; an unknown name throws CDBException<14>.
    explicit CDBFormalFieldType(const std::string& name);
    explicit CDBFormalFieldType(const char* name);
    /// The code of the field type, unchecked.
    explicit CDBFormalFieldType(const CDBFieldType& type);
    CDBFormalFieldType(const CDBFormalFieldType&) = default;
    CDBFormalFieldType& operator=(const CDBFormalFieldType&) = default;

    int32_t code() const { return _code; }
    /// The formal name of the code ("long,integer" for 8); a code without one throws
    /// CDBException<14>.
    std::string string() const;
    /// Sets the code from an exact formal name; an unknown name throws CDBException<14> and
    /// keeps the code.
    void _set(const std::string& name);

private:
    int32_t _code = 0;
};

} // namespace qel
