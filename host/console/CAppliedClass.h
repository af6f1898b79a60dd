// host/console/CAppliedClass.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {
class CPrstContext;
class CPrstDBSession;
class CPrstUserBase;
} // namespace qel

namespace qel::host {

/// How the console finds and makes the objects of one replicated class: the record's class
/// text, the persistent class registered by that name, the query kind its records carry and
/// the statement that selects by the query's keys (its arguments are query keys).
/// A candidate counts only when its own query specification equals the record's, so a wide
/// statement (all rules by priority) still finds exactly the object meant. Classes whose
/// query is their object id (access entries) are not kept: ids belong to each server.
class CAppliedClass {
public:
    /// One stored or new object of the class, whatever its C++ type.
    class Object {
    public:
        virtual ~Object();
        virtual CPrstUserBase& record() = 0;
        /// The text a replication peer sends of the object (its replication text, when the
        /// class has one), and the setting from such a text.
        virtual std::string text() const = 0;
        virtual void setText(const std::string& text) = 0;
        virtual int32_t oid() const = 0;
        virtual CGeneralPtr<CQuerySpec> querySpec() const = 0;
        /// When the stored record last changed.
        virtual CTimeT modTime() const = 0;
        /// The next commit stores this time of the change instead of the current time.
        virtual void keepModTime(const CTimeT& time) = 0;
        /// The class's look-up, in the transaction the next commit writes in, read no row for
        /// the object's query: a class that refuses a taken query need not look again.
        virtual void knownAbsent() = 0;
    };
    using ObjectPtr = std::unique_ptr<Object>;
    /// `rows` tells whether the statement read any row, the object's or another's.
    using Find = ObjectPtr (*)(CPrstDBSession*, const CAppliedClass&, const CStringMap&,
                               bool& rows);
    using Create = ObjectPtr (*)(CPrstDBSession*, const CAppliedClass&, CPrstContext*);

    std::string recordClass;
    std::string className;
    int queryKind;
    std::string statement;
    std::vector<std::string> queryKeys;
    std::vector<std::string> arguments;
    Find find;
    Create create;
    /// Whether the class's records live in tables of their protocol family; the generic
    /// records (accounts, domains, key/values) are shared by both families.
    bool perFamily = true;

    /// The class of a record class text; null when this host does not keep it.
    static const CAppliedClass* byRecordClass(const std::string& recordClass);
    /// The persistent classes an applier's session registers.
    static std::vector<std::string> classNames();
    /// Whether the query names the object: its kind and every key.
    bool names(int kind, const CStringMap& query) const;
    /// Whether the object's own query specification is the record's query.
    static bool matches(const CQuerySpec& spec, int kind, const CStringMap& query);
    /// Throws for the first of a record's fields that the object, just set from them, would be
    /// the same without: a field its text does not write back and whose absence changes
    /// nothing is none of its class's (an alias such as a binding's "giaddr" changes what it
    /// names), and would be dropped in silence. The refusal names the class and the field; the
    /// domain changes ("domains+", "domains-") are fields of every class. The object is left
    /// set from all the fields.
    static void refuseUnknownFields(const std::string& recordClass, const CStringMap& fields,
                                    Object& object);
};

} // namespace qel::host
