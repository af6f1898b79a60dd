// class_a/oodb_persistence/tests/LinkTestClasses.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/oodb_persistence/CPrstLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstLinkByNameAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"

#include <string>

namespace qel::test {

// The link tests' classes: owners (lk_owner) with an ordered and a by-name collection of items
// (lk_item) and a bidirectional many-to-many link to groups (lk_group), whose side holds only
// the rows its members give it.

inline const char* ownerTable() {
    return "lk_owner";
}
inline const char* itemTable() {
    return "lk_item";
}
inline const char* orderedLinks() {
    return "lk_ordered_links";
}
inline const char* namedLinks() {
    return "lk_named_links";
}
inline const char* groupTable() {
    return "lk_group";
}
inline const char* biLinks() {
    return "lk_bi_links";
}

class LinkGroup;

/// An element: one name in lk_item.
class LinkItem : public PrstTestClass {
public:
    LinkItem(CPrstController* controller, const CPrstID& id, int persistent)
        : PrstTestClass(controller, id, persistent != 0) {}

    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), itemTable(), this};
};

/// An owner of an ordered ("ORDERED") and a by-name ("NAMED") collection of items, and a
/// member of groups ("GROUPS", the side that reads the link table).
class LinkOwner : public PrstTestClass {
public:
    LinkOwner(CPrstController* controller, const CPrstID& id, int persistent)
        : PrstTestClass(controller, id, persistent != 0) {
        setCascade(true);
    }
    using Groups = CPrstBiLinkByIndexAttr<LinkOwner, LinkGroup, CPrstBiLink2OrderedMany, 1>;

    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), ownerTable(), this};
    CPrstLinkByIndexAttr<LinkOwner, LinkItem> ordered{
        "ORDERED", ownerTable(),
        CPrstID(CPrstNames::link2OrderedMany(), 0, CPrstSimpleID(orderedLinks(), -1)), this,
        orderedLinks(), ""};
    CPrstLinkByNameAttr<LinkOwner, LinkItem> named{
        "NAMED", ownerTable(),
        CPrstID(CPrstNames::linkByName(), 0, CPrstSimpleID(namedLinks(), -1)), this,
        namedLinks(), ""};
    Groups groups{"GROUPS", ownerTable(),
                  CPrstID(CPrstNames::biLink2OrderedMany(), 0, CPrstSimpleID(biLinks(), -1)),
                  "MEMBERS", this, biLinks(), 1, ""};
};

/// A group of owners ("MEMBERS"); it reads no links of its own.
class LinkGroup : public PrstTestClass {
public:
    LinkGroup(CPrstController* controller, const CPrstID& id, int persistent)
        : PrstTestClass(controller, id, persistent != 0) {
        setCascade(true);
    }
    using Members = CPrstBiLinkByIndexAttr<LinkGroup, LinkOwner, CPrstBiLink2OrderedMany, 0>;

    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), groupTable(), this};
    Members members{"MEMBERS", groupTable(),
                    CPrstID(CPrstNames::biLink2OrderedMany(), 0, CPrstSimpleID(biLinks(), -1)),
                    "GROUPS", this, biLinks(), 0, ""};
};

using OwnerPtr = CPrstUserClassPtr<LinkOwner>;
using ItemPtr = CPrstUserClassPtr<LinkItem>;
using GroupPtr = CPrstUserClassPtr<LinkGroup>;

/// Registers the classes' prototypes and those of their link rows with the session's registry.
inline void registerLinkTestClasses(CPrstDBSession* root) {
    CPrstUserClassFactory<LinkOwner>(root).registerPrototype<LinkOwner>("LinkOwner");
    CPrstUserClassFactory<LinkItem>(root).registerPrototype<LinkItem>("LinkItem");
    using Ordered = CPrstLinkByIndexAttr<LinkOwner, LinkItem>::Link;
    CPrstUserClassFactory<Ordered>(root).registerPrototype<Ordered>(
        CPrstNames::link2OrderedMany());
    CPrstUserClassFactory<LinkGroup>(root).registerPrototype<LinkGroup>("LinkGroup");
    using Named = CPrstLinkByNameAttr<LinkOwner, LinkItem>::Link;
    CPrstUserClassFactory<Named>(root).registerPrototype<Named>(CPrstNames::linkByName());
    using BiRow = LinkOwner::Groups::Row;
    CPrstUserClassFactory<BiRow>(root).registerPrototype<BiRow>(CPrstNames::biLink2OrderedMany());
}

/// A new stored object of class T in its table, named.
template <class T>
CPrstUserClassPtr<T> storedObject(CPrstDBSession* root, const std::string& className,
                                  const std::string& table, const std::string& name) {
    CPrstUserClassFactory<T> factory(root);
    CPrstUserClassPtr<T> pointer(root, factory.createNew(className, table, 0, nullptr));
    pointer->name = name;
    pointer->commit(kPrstArgument, kPrstDBMode);
    return pointer;
}

/// The stored object of class T with the key, loaded now.
template <class T>
CPrstUserClassPtr<T> loadedObject(CPrstDBSession* root, const std::string& className,
                                  const std::string& table, int32_t key) {
    CPrstUserClassFactory<T> factory(root);
    return CPrstUserClassPtr<T>(root,
                                factory.create(className, CPrstID(className, 0, CPrstSimpleID(table, key)),
                                               nullptr));
}

} // namespace qel::test
