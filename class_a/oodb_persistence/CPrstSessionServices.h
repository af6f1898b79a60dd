// class_a/oodb_persistence/CPrstSessionServices.h
#pragma once
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"

namespace qel {

class CDBBaseException;
class CPrstDBSession;

/// What templates reach through a database session's registry and controller, defined out of
/// line so that a template instantiated where only the session's declaration is seen needs
/// neither the abstract factory's nor the controller's definition.
class CPrstSessionServices {
public:
    static CIPrstAbstractFactory::PrototypeMaps& prototypeMaps(const CPrstDBSession& session);
    /// Reports the failure once to the session's controller's exception facade.
    static void report(const CPrstDBSession& session, CDBBaseException& failure);
};

} // namespace qel
