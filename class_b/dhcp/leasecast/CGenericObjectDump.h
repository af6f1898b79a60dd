// class_b/dhcp/leasecast/CGenericObjectDump.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstSecuredReadAhead.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CResyncPageWorkers.h"
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include <charconv>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qel {

class CPrstAddressBinding;

/// Whether the dump of U binds the records of a batch in turn to one object: the address
/// bindings, the bulk of a copy.
template <class U>
struct CDumpBindsInTurn : std::is_same<U, CPrstAddressBinding> {};

/// The dump of class U, read through the persistence interface T (U itself, or the common
/// base whose select serves U): every object of U's table in batches through the "generic.all"
/// statement on U's registered prototype, each batch held by a list of persistent pointers.
/// Every object is read as it is written: the dump keeps only the last key. With BIND_IN_TURN
/// a batch is read as records, and one object made for the batch is bound to each in turn
/// (see CIPrstUserClassPrototype::bindNext) and written as an object made of it would be.
template <class T, class U = T, bool BIND_IN_TURN = CDumpBindsInTurn<U>::value>
class CGenericObjectDump : public CIGenericObjectDump {
public:
    using List = qel::CPrstUserClassPtrList<T, T>;

    CGenericObjectDump(qel::CPrstDBSession* session, std::string recordClass, int32_t serverIndex)
        : CIGenericObjectDump(session, std::move(recordClass), serverIndex) {}

    bool dumpFirst(const CProtocolFamily& family, CWriterTarget& log) override {
        T& probe = _probe();
        if constexpr (kBindsInTurn) {
            _family = family;
            _byWorkers = false;
            _alone = false;
            return _dumpRecords(probe, probe.allTag(), qel::CStringMap(false), _toLog(log));
        }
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
        if constexpr (kBindsInTurn) {
            // Past the first batch the workers read runs of batches ahead, when there are any
            // and the class holds more than one run.
            if (_workers != nullptr && !_byWorkers && !_alone)
                _byWorkers = _workers->begin(*this, _family, _lastKey);
            _alone = !_byWorkers;
            if (_byWorkers) {
                std::vector<std::string> records;
                int32_t last = -1;
                if (!_workers->next(records, last))
                    return false;
                for (const std::string& text : records)
                    log.write(_family, _recordClass, text);
                _lastKey = last;
                return true;
            }
        }
        qel::CStringMap arguments(false);
        arguments.setLong(qel::CDBTagNames::pk(), _lastKey);
        if constexpr (kBindsInTurn)
            return _dumpRecords(_probe(), qel::CDBTagNames::fastSelectPkGt(), arguments,
                                _toLog(log));
        List batch(_session,
                   _probe().fastSelect(qel::CDBTagNames::fastSelectPkGt(), arguments,
                                       qel::kPrstInstanceMode, qel::kPrstDBMode, kBatchSize));
        if (batch.empty())
            return false;
        _writeRecords(_family, batch, log);
        return true;
    }

    std::unique_ptr<CIGenericObjectDump> copyFor(qel::CPrstDBSession* session) const override {
        if constexpr (kBindsInTurn) {
            auto copy = std::make_unique<CGenericObjectDump>(session, _recordClass, _serverIndex);
            _copyCapTo(*copy);
            return copy;
        }
        return nullptr;
    }

    bool keyAfterRows(int32_t after, int32_t rows, int32_t& key) override {
        if constexpr (!kBindsInTurn)
            return false;
        qel::CPrstDBProxy* proxy = (*_session)[_probe().id().simpleID().prototype()];
        if (proxy == nullptr || !proxy->hasStatement(keyAfterRowsStatement()))
            return false;
        qel::CStringMap arguments(false);
        arguments.setLong(qel::CDBTagNames::pk(), after);
        arguments.setLong("ROWS_FIRST", rows);
        arguments.setLong("ROWS_LAST", rows);
        const qel::CDBRecordBatch found =
            proxy->selectEvery(keyAfterRowsStatement(), arguments, qel::kPrstDBMode);
        if (found.empty())
            return false;
        const int32_t read = _keyOf(*found[0], qel::CDBTagNames::pk());
        // A key that is no key after `after` ends the runs here: the rest is read in turn.
        if (read <= after)
            return false;
        key = read;
        return true;
    }

    bool dumpRange(const CProtocolFamily& family, int32_t first, int32_t last,
                   std::vector<std::string>& records, int32_t& lastKey) override {
        if constexpr (!kBindsInTurn)
            return false;
        qel::CStringMap arguments(false);
        arguments.setLong(qel::CDBTagNames::pkLow(), first);
        arguments.setLong(qel::CDBTagNames::pkHigh(), last);
        _family = family;
        const bool read =
            _dumpRecords(_probe(), qel::CDBTagNames::fastSelectFwdPkRange(), arguments,
                         [&](std::string&& text) { records.push_back(std::move(text)); });
        if (read)
            lastKey = _lastKey;
        return read;
    }

    /// The statement that finds where a run of batches ends.
    static const char* keyAfterRowsStatement() { return "generic.pk_after_rows"; }

private:
    static constexpr bool kBindsInTurn = BIND_IN_TURN;

    /// Writes each record into the log.
    auto _toLog(CWriterTarget& log) {
        return [this, &log](std::string&& text) { log.write(_family, _recordClass, text); };
    }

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
            const std::string text = _recordOf(pointer, time);
            if (!text.empty() && _fits(text, pointer->oid()))
                log.write(family, _recordClass, text);
        }
    }

    /// A page of the statement's records, each bound in turn to one object of the probe's
    /// class made for the page and handed to `write` as its record; false (nothing written)
    /// when the statement has no rows left.
    template <class Write>
    bool _dumpRecords(T& probe, const std::string& tag, const qel::CStringMap& arguments,
                      Write&& write) {
        const qel::CPrstSimpleID main = probe.id().simpleID();
        auto& prototype =
            qel::CPrstUserClassFactory<T>(probe.parentSession())._prototype(probe.userClassName());
        qel::CDBRecordBatch records;
        prototype.fastSelectRecords(tag, main.prototype(), arguments, kBatchSize, qel::kPrstDBMode,
                                    2, records);
        if (records.empty())
            return false;
        const std::string time = qel::CTimeT::now().dateUTC();
        qel::CPrstSecuredReadAhead ahead(_session);
        std::vector<int32_t> securedKeys;
        securedKeys.reserve(records.size());
        const std::string& column = T::securedColumnName();
        for (const qel::CDBClonePtr& record : records)
            securedKeys.push_back(_keyOf(*record, column));
        ahead.read(securedKeys);
        // The object made as fastSelect makes each of its objects.
        probe.setInstanceMode(qel::kPrstInstanceMode);
        const std::unique_ptr<T> object(
            probe._newInstance(qel::CPrstID(probe.userClassName(), 0, main), probe.isPersistent()));
        for (size_t next = 0; prototype.bindNext(main, records, next, *object);) {
            std::string text = _recordOf(object, time);
            if (!text.empty() && _fits(text, object->oid()))
                write(std::move(text));
        }
        _lastKey = object->id().simpleID().pk();
        return true;
    }
    /// The record of the object the pointer holds; empty when the object cannot be written,
    /// which is logged.
    template <class POINTER>
    std::string _recordOf(const POINTER& object, const std::string& time) const {
        try {
            if (qel::CPrstGenericInitializer::isUntouchedBuiltIn(_recordClass, object->oid(),
                                                                 object->modTime()))
                return std::string();
            const qel::CGeneralPtr<qel::CQuerySpec> query = object->querySpec();
            return record(_recordClass, *query.get(), object->string(), _serverIndex, time);
        } catch (qel::CException& e) {
            if (!_deletedWhileRead(e, object->id().simpleID()))
                _leaveOut(object->oid());
            return std::string();
        }
    }
    /// The record's key column; -1 when it holds no key.
    static int32_t _keyOf(const qel::CDBResultClone& record, const std::string& column) {
        if (!record.exists(column))
            return -1;
        const std::string& text = record.get(column);
        int32_t key = -1;
        const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), key);
        return error == std::errc() && at == text.data() + text.size() ? key : -1;
    }

    CProtocolFamily _family{1};
    int32_t _lastKey = -1;
    /// Past the first batch: read by the workers, or alone (fewer than a run followed).
    bool _byWorkers = false;
    bool _alone = false;
};

} // namespace qel
