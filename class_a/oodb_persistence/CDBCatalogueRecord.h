// class_a/oodb_persistence/CDBCatalogueRecord.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <initializer_list>
#include <string>

namespace qel {

/// One record of a catalogue file as its key=value pairs, keys case-sensitive; of a key given
/// twice the first value counts. The catalogue readers check and take their fields from it.
class CDBCatalogueRecord {
public:
    explicit CDBCatalogueRecord(const std::string& text);

    bool has(const std::string& key) const { return _pairs.exists(key); }
    /// The value, empty when the key is absent.
    const std::string& value(const std::string& key) const { return _pairs.get(key); }
    /// The value, "<undefined>" when it is empty.
    std::string valueOrUndefined(const std::string& key) const;
    /// The smallest key in byte order that is none of the known ones, in `key`; false when
    /// every key is known.
    bool unknownKey(std::initializer_list<const char*> known, std::string& key) const;

    /// What an empty name, group, statement or table list stands as.
    static const char* undefined() { return "<undefined>"; }

private:
    CStringMap _pairs;
};

} // namespace qel
