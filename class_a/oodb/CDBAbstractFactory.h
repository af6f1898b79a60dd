// class_a/oodb/CDBAbstractFactory.h
#pragma once
#include <cstdint>

namespace qel {

class CDBFactoryEntry;

/// An engine's registry of factory entries by product index; its context deletes it.
class CDBAbstractFactory {
public:
    virtual ~CDBAbstractFactory();

    /// The entry registered under the index; none when there is none.
    virtual CDBFactoryEntry* entry(uint32_t index) = 0;
    /// Stores the entry under the index.
    virtual void setEntry(uint32_t index, CDBFactoryEntry* entry) = 0;
};

} // namespace qel
