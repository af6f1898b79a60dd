// host/console/CReplicatedObjectWrite.cpp
#include "host/console/CReplicatedObjectWrite.h"

#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "host/console/CReplicationPublisher.h"

namespace qel::host {

std::optional<int32_t>
CReplicatedObjectWrite::write(const Request& request, const Taken&, const CTimeT& made,
                              const std::optional<CPrstLastChanges::Change>& kept) {
    const CAppliedClass& applied = *request.applied;
    CAppliedClass::ObjectPtr& object = *request.found;
    const bool modify = object != nullptr;
    if (!modify)
        object = applied.create(request.db, applied, request.context);
    const CStringMap before = modify ? fields(object->text()) : CStringMap(false);
    CStringMap text(false);
    text.update(*request.fields);
    object->setText(text.string());
    CAppliedClass::refuseUnknownFields(applied.recordClass, text, *object);
    // The object the fields describe is the one the query names, or the record contradicts
    // itself (another object's fields under this one's query).
    if (!CAppliedClass::matches(*object->querySpec().get(), applied.queryKind, *request.query))
        QEL_THROW_STATIC(CException, "CReplicatedObjectWrite::write",
                         CMessage("Cannot apply a record of class '%1'.") << applied.recordClass,
                         CMessage("Its fields name another object than its query."));
    // The look-up ran in this transaction and read no row of the query: nothing holds it.
    if (!modify && !request.rows)
        object->knownAbsent();
    // A change that is here already (a peer sending back what came from here) is neither
    // written nor published again, so that nothing goes round between two peers. A later
    // change of the same fields still sets the object's last change, or each host would keep
    // its own.
    if (modify && request.sameLastChange &&
        static_cast<const CStringMap::Base&>(fields(object->text())) ==
            static_cast<const CStringMap::Base&>(before))
        return std::nullopt;
    object->keepModTime(made);
    object->record().commit(kPrstArgument, kPrstDBMode);
    if (kept)
        CPrstLastChanges(request.db).keep(*kept);
    return object->oid();
}

std::string CReplicatedObjectWrite::publishedQuery(const Request& request) const {
    return CReplicationPublisher::queryText(*(*request.found)->querySpec().get());
}

CStringMap CReplicatedObjectWrite::fields(const std::string& text) {
    CStringMap fields(false);
    fields.assign(text);
    fields.erase("oid");
    fields.erase("mod_time");
    return fields;
}

} // namespace qel::host
