// class_a/oodb_persistence/CDBCatalogueRecord.cpp
#include "class_a/oodb_persistence/CDBCatalogueRecord.h"

namespace qel {

CDBCatalogueRecord::CDBCatalogueRecord(const std::string& text) : _pairs(text, "\n") {}

std::string CDBCatalogueRecord::valueOrUndefined(const std::string& key) const {
    const std::string& text = _pairs.get(key);
    return text.empty() ? std::string(undefined()) : text;
}

bool CDBCatalogueRecord::unknownKey(std::initializer_list<const char*> known,
                                    std::string& key) const {
    // The pairs are in byte order of their keys, so the first unknown one is the smallest.
    for (const auto& pair : _pairs) {
        bool isKnown = false;
        for (const char* name : known)
            isKnown = isKnown || pair.first == name;
        if (!isKnown) {
            key = pair.first;
            return true;
        }
    }
    return false;
}

} // namespace qel
