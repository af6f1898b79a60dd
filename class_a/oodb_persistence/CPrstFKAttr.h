// class_a/oodb_persistence/CPrstFKAttr.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"

#include <cstdint>
#include <string>

namespace qel {

/// A column holding the primary key of a record of REF_CLASS, -1 for none; it starts dirty at
/// -1, so a new owner writes it.
template <class SRC_CLASS, class REF_CLASS> class CPrstFKAttr : public CPrstAttr<int32_t> {
public:
    CPrstFKAttr(const std::string& column, const std::string& table, CPrstUserBase* owner)
        : CPrstAttr<int32_t>(column, CDBFieldType::dbTypeLong(), table, owner) {
        value(-1);
    }
    CPrstFKAttr(const CPrstFKAttr& other, CPrstUserBase* owner)
        : CPrstAttr<int32_t>(other, owner) {}
    ~CPrstFKAttr() override = default;

    void afterWrite(int32_t, int32_t) override {}
};

} // namespace qel
