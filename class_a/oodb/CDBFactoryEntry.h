// class_a/oodb/CDBFactoryEntry.h
#pragma once
#include <cstdint>

namespace qel {

class CDBProductFactory;

/// An engine's entry for one product kind in its abstract factory: it takes the factory
/// argument of its context, initialises itself and then exposes its product factory.
class CDBFactoryEntry {
public:
    virtual ~CDBFactoryEntry();

    virtual void setArgument(intptr_t argument) = 0;
    virtual void init() = 0;
    /// The factory of the entry's product; none when the entry has none.
    virtual CDBProductFactory* productFactory() = 0;
};

} // namespace qel
