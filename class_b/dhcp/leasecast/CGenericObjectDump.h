// class_b/dhcp/leasecast/CGenericObjectDump.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstSecuredReadAhead.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include <memory>
#include <vector>

/// The dump of class U, read through the persistence interface T (U itself, or the common
/// base whose select serves U): every object of U's table in batches through the "generic.all"
/// statement on U's registered prototype, each batch held by a list of persistent pointers.
/// Every object is read as it is written: the dump keeps only the last key.
template <class T, class U = T>
class CGenericObjectDump : public CIGenericObjectDump {
public:
    using List = qel::CPrstUserClassPtrList<T, T>;

    CGenericObjectDump(qel::CPrstDBSession* session, std::string recordClass, int32_t serverIndex)
        : CIGenericObjectDump(session, std::move(recordClass), serverIndex) {}

    bool dumpFirst(const CProtocolFamily& family, CWriterTarget& log) override {
        T& probe = _probe();
        List batch(_session,
                   probe.selectAllGeneric(kBatchSize, qel::kPrstInstanceMode, qel::kPrstDBMode));
        if (batch.empty())
            return false;
        // A new file starts with the family's context record.
        _writeRecords(family, batch, log);
        _family = family;
        return true;
    }

    /// The rows after the last one written, in key order: the objects' own reads while a batch
    /// is written replace the database's open select, so the select is not continued.
    bool dumpNext(CWriterTarget& log) override {
        if (_lastKey < 0)
            return false;
        qel::CStringMap arguments(false);
        arguments.setLong(qel::CDBTagNames::pk(), _lastKey);
        List batch(_session,
                   _probe().fastSelect(qel::CDBTagNames::fastSelectPkGt(), arguments,
                                       qel::kPrstInstanceMode, qel::kPrstDBMode, kBatchSize));
        if (batch.empty())
            return false;
        _writeRecords(_family, batch, log);
        return true;
    }

private:
    T& _probe() {
        T* probe =
            dynamic_cast<T*>(_session->abstractFactory()->prototypeObject(U::prstClassName()));
        if (probe == nullptr)
            QEL_THROW(qel::CException, "CGenericObjectDump::_probe",
                      qel::CMessage("Unable to find a factory for type '%1'.")
                          << U::prstClassName(),
                      qel::CMessage("No such prototype."));
        return *probe;
    }

    void _writeRecords(const CProtocolFamily& family, const List& list, CWriterTarget& log) {
        const std::string time = qel::CTimeT::now().dateUTC();
        _lastKey = list.back()->id().simpleID().pk();
        // What the objects' secured-object records load comes in a few statements for the
        // page, not several per object.
        qel::CPrstSecuredReadAhead ahead(_session);
        std::vector<int32_t> securedKeys;
        securedKeys.reserve(list.size());
        for (auto& pointer : list)
            securedKeys.push_back(pointer->securedRef().value());
        ahead.read(securedKeys);
        for (auto& pointer : list) {
            const qel::CGeneralPtr<qel::CQuerySpec> query = pointer->querySpec();
            log.write(family, _recordClass,
                      record(_recordClass, *query.get(), pointer->string(), _serverIndex, time));
        }
    }

    CProtocolFamily _family{1};
    int32_t _lastKey = -1;
};
