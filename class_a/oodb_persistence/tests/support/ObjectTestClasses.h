// class_a/oodb_persistence/tests/support/ObjectTestClasses.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CFirstClassObject.inl"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstRefAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::test {

// The record classes of the typed object bases' tests: an owner with an object id, a
// modification time and an owned reference to a part.

inline const char* objectOwnerTable() {
    return "prst_owner";
}
inline const char* objectPartTable() {
    return "prst_part";
}

/// Declared column types of the two tables.
inline CDBTypeStringMap objectTypes(const std::string& table) {
    CDBTypeStringMap types;
    if (table == objectOwnerTable()) {
        types["NAME"] = CDBFieldType::dbTypeString();
        types["AMOUNT"] = CDBFieldType::dbTypeLong();
        types["OID"] = CDBFieldType::dbTypeLong();
        types["MOD_TIME"] = CDBFieldType::dbTypeTimeStamp();
        types["PART_REF"] = CDBFieldType::dbTypeLong();
        types["PART_REF_CL"] = CDBFieldType::dbTypeString();
    } else if (table == objectPartTable()) {
        types["LABEL"] = CDBFieldType::dbTypeString();
    }
    types["PK"] = CDBFieldType::dbTypeLong();
    return types;
}

/// A record class on the object base alone.
class TestPart : public CIPersistentObject<TestPart> {
public:
    TestPart(CPrstContext* context, const CPrstID& id, bool persistent)
        : CIPersistentObject(context, id, objectPartTable(), persistent) {}
    explicit TestPart(CPrstContext* context, bool persistent = true)
        : CIPersistentObject(context, "TestPart", false, objectPartTable(), objectPartTable(), persistent) {}
    /// The form a pointer's factory uses.
    TestPart(CPrstController* controller, int)
        : CIPersistentObject(controller, "TestPart", false, objectPartTable(), objectPartTable(), true) {}

    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    std::string levelClassName() const override { return "TestPart"; }
    TestPart* _newInstance(const CPrstID& id, bool persistent) override {
        auto* made = new TestPart(context(), id, persistent);
        made->setInstanceMode(instanceMode());
        return made;
    }
    TestPart* _newInstance(bool persistent) override { return new TestPart(context(), persistent); }
    void releaseHook() override { ++releasedParts(); }
    /// How often a reference let a part go.
    static int& releasedParts() {
        static int released = 0;
        return released;
    }

    CPrstAttr<std::string> label{"LABEL", CDBFieldType::dbTypeString(), objectPartTable(), this};
};

/// A first-class record class; `withPart` adds an owned reference to a part.
class TestOwner : public CFirstClassObject<TestOwner> {
public:
    TestOwner(CPrstContext* context, const CPrstID& id, bool persistent)
        : CFirstClassObject(context, id, objectOwnerTable(), persistent) {}
    explicit TestOwner(CPrstContext* context, bool persistent = true)
        : CFirstClassObject(context, "TestOwner", false, objectOwnerTable(), objectOwnerTable(), persistent) {}
    TestOwner(const TestOwner& other)
        : CFirstClassObject(other), name(other.name, this), amount(other.amount, this) {}
    TestOwner& operator=(const TestOwner& other) {
        CFirstClassObject::operator=(other);
        name = other.name;
        amount = other.amount;
        return *this;
    }

    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    TestOwner* _newInstance(const CPrstID& id, bool persistent) override {
        auto* made = new TestOwner(context(), id, persistent);
        made->setInstanceMode(instanceMode());
        return made;
    }
    TestOwner* _newInstance(bool persistent) override {
        return new TestOwner(context(), persistent);
    }

    // What the object-id translator asks of a class.
    static std::string prstClassName() { return "TestOwner"; }
    static std::string objectTypeName() { return "owner"; }
    ObjectListPtr selectByName(const std::string& text, int32_t mode, int32_t count) {
        CStringMap arguments(false);
        arguments["NAME"] = text;
        return fastSelect("owner.name", arguments, kPrstInstanceMode, mode, count);
    }
    ObjectListPtr selectByName(const std::string& text, const std::string& second, int32_t mode,
                               int32_t count) {
        CStringMap arguments(false);
        arguments["NAME"] = text;
        arguments["AMOUNT"] = second;
        return fastSelect("owner.name_amount", arguments, kPrstInstanceMode, mode, count);
    }
    std::string recordName() const { return name.value(); }

    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), objectOwnerTable(), this};
    CPrstAttr<int32_t> amount{"AMOUNT", CDBFieldType::dbTypeLong(), objectOwnerTable(), this};
};

/// A first-class record that owns a part through PART_REF: a new holder makes a new part and
/// holds it by object, a stored one holds its part by identity and loads it on first use.
class TestHolder : public CFirstClassObject<TestHolder> {
public:
    using Part = CPrstRefAttr<TestHolder, TestPart>;

    static CPrstID partID(const std::string& prototype = objectPartTable()) {
        return CPrstID("TestPart", 0, CPrstSimpleID(prototype, -1));
    }
    TestHolder(CPrstContext* context, const CPrstID& id, bool persistent, bool cascade = true,
               const CPrstID& part = partID())
        : CFirstClassObject(context, id, objectOwnerTable(), persistent),
          part("PART_REF", objectOwnerTable(), part, this, true) {
        setCascade(cascade);
    }
    explicit TestHolder(CPrstContext* context, bool persistent = true, bool cascade = true)
        : CFirstClassObject(context, "TestHolder", false, objectOwnerTable(), objectOwnerTable(), persistent),
          part("PART_REF", objectOwnerTable(), _newPart(context), this, true) {
        part.markForCommit();
        setCascade(cascade);
    }

    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    TestHolder* _newInstance(const CPrstID& id, bool persistent) override {
        auto* made = new TestHolder(context(), id, persistent, part.cascade());
        made->setInstanceMode(instanceMode());
        return made;
    }
    TestHolder* _newInstance(bool persistent) override {
        return new TestHolder(context(), persistent, part.cascade());
    }

    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), objectOwnerTable(), this};
    Part part;

private:
    static TestPart* _newPart(CPrstContext* context) {
        return CPrstUserClassFactory<TestPart>(context->session())
            .createNew("TestPart", objectPartTable(), 0, nullptr);
    }
};

/// The main keys of a selection's objects, in order; the list and its objects are freed.
template <class LIST> std::vector<int32_t> keysOf(LIST list) {
    std::vector<int32_t> keys;
    for (auto* object : *list) {
        keys.push_back(object->id().simpleID().pk());
        delete object;
    }
    return keys;
}

/// Registers the prototypes of the test classes in the session's registry.
inline void registerObjectPrototypes(CPrstDBSession* session) {
    CPrstUserClassFactory<TestOwner>(session).registerPrototype<TestOwner>("TestOwner");
    CPrstUserClassFactory<TestPart>(session).registerPrototype<TestPart>("TestPart");
    CPrstUserClassFactory<TestHolder>(session).registerPrototype<TestHolder>("TestHolder");
}

} // namespace qel::test
