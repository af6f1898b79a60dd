// class_a/prst_generic/CPrstDomainIDDeleter.h
#pragma once
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <memory>
#include <set>
#include <type_traits>

namespace qel {

/// Cleans the records of T that refer to a domain id when the domain or role goes, selected
/// through the prototype of U: a memberships record loses the id (Administrators stays), an
/// access-control entry is removed. Batches are read until no record refers to the id; the
/// caller holds the transaction around it.
template <class T, class U> class CPrstDomainIDDeleter {
public:
    explicit CPrstDomainIDDeleter(CPrstDBSession* session)
        : _finder(session->abstractFactory()) {}
    virtual ~CPrstDomainIDDeleter() = default;

    /// The count of records changed.
    size_t removeDomainID(const CDomainID& id) {
        // Administrators leaves no memberships record without force: nothing to change.
        if constexpr (std::is_base_of_v<CPrstDomainMemberships, T>)
            if (id.id() == 0)
                return 0;
        // Loading a batch's records runs selects of their own, which end the batch's cursor:
        // the first batch is selected again until no record refers to the id any more. A
        // batch of records seen before means they cannot be changed; it ends the walk.
        T* probe = _finder.prototype();
        std::set<int32_t> seen;
        size_t changed = 0;
        for (;;) {
            CPrstBatch<T> batch(
                probe->selectByDomainID(id, kPrstDBMode, CPrstController::defaultBatchSize));
            bool fresh = false;
            for (const auto& record : batch) {
                if (!seen.insert(record->id().simpleID().pk()).second)
                    continue;
                fresh = true;
                if constexpr (std::is_base_of_v<CPrstDomainMemberships, T>)
                    record->removeMembership(id, false);
                else
                    record->remove();
                record->commit(kPrstArgument, kPrstDBMode);
                ++changed;
            }
            if (!fresh)
                return changed;
        }
    }

private:
    CPrstPrototypeFinder<U> _finder;
};

} // namespace qel
