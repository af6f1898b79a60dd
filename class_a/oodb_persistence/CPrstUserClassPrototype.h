// class_a/oodb_persistence/CPrstUserClassPrototype.h
#pragma once
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CPrstIDFactory.h"
#include "class_a/oodb_persistence/CPrstSimpleID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace qel {

class CPrstController;
class CPrstDBSession;

/// How a class prototype makes an object of D when the caller gives none: D(controller, 0),
/// else D(controller, id, 0); a class with neither form is not default constructible and the
/// prototype refuses. A class may specialise this for another form.
template <class D> struct CPrstCreationForm {
    static constexpr bool available = std::is_constructible_v<D, CPrstController*, int> ||
                                      std::is_constructible_v<D, CPrstController*, const CPrstID&, int>;
    static D* make(CPrstController* controller, const CPrstID& id) {
        if constexpr (std::is_constructible_v<D, CPrstController*, int>)
            return new D(controller, 0);
        else if constexpr (std::is_constructible_v<D, CPrstController*, const CPrstID&, int>)
            return new D(controller, id, 0);
        else
            return nullptr;
    }
};

/// Makes, loads and selects the objects of the concrete class USER_DERIVED on behalf of its
/// level USER_CLASS, in records: it fetches or creates the records of every class level
/// through the tables' proxies, builds the identity from them and binds an object to it. A
/// batch holding several objects is cut into runs of records, one object per run, each run
/// starting with a main-level record. Remembers only what the continuation operations need
/// (the last selection id, the last fast select's tag and table). One thread. The members are in
/// CPrstUserClassPrototype.inl, which a unit that registers a prototype includes.
template <class USER_CLASS, class USER_DERIVED>
class CPrstUserClassPrototype : public CIPrstUserClassPrototype<USER_CLASS> {
public:
    using Base = CIPrstUserClassPrototype<USER_CLASS>;
    using ObjectList = typename Base::ObjectList;
    using ObjectListPtr = typename Base::ObjectListPtr;

    CPrstUserClassPrototype(CPrstDBSession* session, const std::string& className)
        : _session(session), _className(className) {}
    ~CPrstUserClassPrototype() override = default;

    USER_CLASS* create(const CPrstID& id, USER_CLASS* object) override;
    USER_CLASS* createFromRecord(CDBClonePtr record, CDBRecordBatch& levels,
                                 USER_CLASS* object) override;
    USER_CLASS* createNew(const std::string& prototype, uint8_t multiLevel,
                          USER_CLASS* object) override;
    USER_CLASS* createBySimpleID(const CPrstSimpleID& id, USER_CLASS* object) override;

    uint32_t selectCount(const CPrstSimpleID& id, const std::string& where,
                         const std::string& constraint, int32_t depth, USER_CLASS* requester,
                         int32_t mode) override;
    ObjectListPtr select(const CPrstSimpleID& id, const std::string& where,
                         const CPrstSelectArgs& args, int32_t depth, USER_CLASS* requester,
                         int32_t mode, int32_t pageSize) override;
    ObjectListPtr selectNext(USER_CLASS* requester, int32_t count) override;
    ObjectListPtr fastSelect(const std::string& tag, const std::string& prototype,
                             const CPrstSimpleID& id, const CStringMap& arguments,
                             USER_CLASS* requester, int32_t count, int32_t mode,
                             int32_t further) override;
    void fastSelectRecords(const std::string& tag, const std::string& prototype,
                           const CStringMap& arguments, int32_t count, int32_t mode,
                           int32_t further, CDBRecordBatch& records) override;
    bool bindNext(const CPrstSimpleID& main, const CDBRecordBatch& records, size_t& next,
                  USER_CLASS& target) override;
    ObjectListPtr fastSelectNext(const CPrstSimpleID& id, USER_CLASS* requester,
                                 int32_t count) override;
    void fastSelectNextRecords(int32_t count, CDBRecordBatch& records) override;
    ObjectListPtr selectTraverse(const CPrstID& id, const std::string& where,
                                 const CPrstSelectArgs& args, int32_t depth,
                                 USER_CLASS* requester, int32_t mode) override;

    /// One object per run of records (a main-level record and the records of its other levels
    /// that follow it), appended to the list; the caller's batch stays as it was. On a failure
    /// the objects made so far are deleted and the list is left as it was.
    void _extractObjects(const CPrstSimpleID& main, uint8_t multiLevel, int32_t keepMarks,
                         const CDBRecordBatch& records, USER_CLASS* requester,
                         ObjectList& list);
    /// Moves one run of records from the front of the remaining records; false when none is
    /// left. A run must start with a main-level record.
    bool _extractPersist(const std::string& mainPrototype, CDBRecordBatch& remaining,
                         CDBRecordBatch& objectRecords);
    /// The same run read from `next` on, which then stands after it: a batch is walked once,
    /// never shifted per object.
    bool _extractPersist(const std::string& mainPrototype, const CDBRecordBatch& records,
                         size_t& next, CDBRecordBatch& objectRecords);

    /// Builds the identity from one object's records and binds the object to it.
    USER_CLASS* _createFromRecords(const CPrstSimpleID& main, uint8_t multiLevel,
                                   int32_t keepMarks, const CDBRecordBatch& records,
                                   USER_CLASS* object);

    const std::string& className() const { return _className; }
    const CPrstSimpleID& selectionID() const { return _selectionID; }
    const std::string& fastSelectTag() const { return _fastSelectTag; }
    const std::string& fastSelectTable() const { return _fastSelectTable; }

private:
    /// The given object, or a new one that `made` owns until the caller keeps it.
    USER_CLASS* _createIf(const CPrstID& id, USER_CLASS* object,
                          std::unique_ptr<USER_CLASS>& made);
    /// An object made for the list is deleted when binding it fails.
    void _appendOne(ObjectList& list, const CPrstSimpleID& main, uint8_t multiLevel,
                    const CDBRecordBatch& records, USER_CLASS* instance, int32_t keepMarks = 0);
    CPrstSelectArgs _constrained(const CPrstSelectArgs& args, USER_CLASS* requester) const;
    /// A fresh instance of the requester's own class for the id, or none without requester.
    USER_CLASS* _instanceFor(USER_CLASS* requester, const CPrstSimpleID& main,
                             uint8_t multiLevel);
    static USER_CLASS* _newInstance(USER_CLASS* requester, const CPrstID& id);
    static const std::string& _prototypeOf(const CDBClonePtr& record);

    CPrstDBSession* _session;
    std::string _className;
    CPrstIDFactory _idFactory;
    std::string _fastSelectTag;
    std::string _fastSelectTable;
    CPrstSimpleID _selectionID;
    uint8_t _selectionMultiLevel = 0;
};

} // namespace qel
