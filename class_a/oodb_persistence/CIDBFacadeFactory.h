// class_a/oodb_persistence/CIDBFacadeFactory.h
#pragma once
#include "class_a/extended/CPlugin.h"
#include "class_a/oodb_persistence/CIDBFacade.h"

#include <memory>

namespace qel {

/// The factory of the host's database plug-in; a plug-in lists interfaceName() among its
/// interfaces and the persistence layer takes its facades from the first such plug-in.
class CIDBFacadeFactory : public CPlugin {
public:
    ~CIDBFacadeFactory() override;

    /// A new facade, owned by the caller.
    virtual std::unique_ptr<CIDBFacade> facade() = 0;

    /// "CIDBFacadeFactory".
    static const char* interfaceName() { return "CIDBFacadeFactory"; }
};

} // namespace qel
