// class_a/oodb/CDBRecoverer.h
#pragma once

namespace qel {

/// An engine's recovery service (product 9 of the abstract factory).
class CDBRecoverer {
public:
    virtual ~CDBRecoverer();
};

} // namespace qel
