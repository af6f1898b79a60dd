// class_a/extended/CIReplicationNotifier.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CProtocolFamily.h"

namespace qel {

/// Passes a replication-peer event seen by one protocol family's subscriber on to the tasks of
/// the other families.
class CIReplicationNotifier {
public:
    virtual ~CIReplicationNotifier();

    /// The family is the one that saw the event; 0 reaches every family.
    virtual void notify(CGeneralPtr<CAppEvent> event, CProtocolFamily family) = 0;
    /// Whether the family's subscriber writes the changes of classes that are not kept per
    /// family; one family does, so that such a change is written once. Every family by default.
    virtual bool writesSharedClasses(CProtocolFamily family) const;
};

} // namespace qel
