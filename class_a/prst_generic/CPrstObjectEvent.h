// class_a/prst_generic/CPrstObjectEvent.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/CGeneralPtr.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace qel {

/// The system-bus event of a changed persistent object: its OID as the instance and the query
/// specification that selects it again, shared by the event's copies. Not changed once made.
class CPrstObjectEvent : public CAppEvent {
public:
    using QuerySpecPtr = CGeneralPtr<CQuerySpec>;

    /// The instance text is the OID in decimal; the time is now. The family (4 or 6) is the one
    /// whose tables hold the object; 0 when the object is not kept per family or it is unknown.
    CPrstObjectEvent(int32_t server, const std::string& type, const std::string& eventClass,
                     int32_t instance, QuerySpecPtr querySpec, int family = 0);
    /// The query specification of the kind and the pairs (each name and each value ended by a
    /// NUL) is made when first asked for: a queued event holds the pairs' bytes, not the
    /// specification's fixed lists of more than a kilobyte.
    CPrstObjectEvent(int32_t server, const std::string& type, const std::string& eventClass,
                     int32_t instance, int queryKind, std::string queryPairs, int family = 0);
    /// Shares the query specification.
    CPrstObjectEvent(const CPrstObjectEvent& other);
    CPrstObjectEvent& operator=(const CPrstObjectEvent& other) = delete;
    ~CPrstObjectEvent() override;

    /// The same specification for every caller, on any thread.
    QuerySpecPtr querySpec() const;
    int32_t instanceNumber() const { return _instanceNumber; }
    int family() const { return _family; }

    /// The event as an object event when it is one (or derived), else null; the event stays
    /// with the shared pointers that hold it.
    static CPrstObjectEvent* fromAppEvent(CGeneralPtr<CAppEvent> event);

private:
    int32_t _instanceNumber;
    int _family;
    int _queryKind = 0;
    /// Until the specification is made from them.
    mutable std::string _queryPairs;
    mutable std::once_flag _made;
    mutable QuerySpecPtr _querySpec;
};

} // namespace qel
