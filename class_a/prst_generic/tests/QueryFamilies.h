// class_a/prst_generic/tests/QueryFamilies.h
#pragma once
// The two stored query families as test parameters: their classes, and the texts their
// records are made from and fail with, one table row per family.
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace qel::test {

/// One record class's texts: the lines a text needs besides "name", the method its text form
/// fails in, and the failures of setting and of writing it.
struct RecordTexts {
    const char* lines;
    const char* method;
    const char* setFailure;
    const char* writeFailure;
};

/// One family's texts. A query's label is labelPrefix and its name (an SNMP query measures
/// "<prefix>:<object>", and its texts here name the object after the query). The move
/// failures hold %1 and %2 as the classes write them.
struct FamilyTexts {
    const char* name;
    RecordTexts query;
    RecordTexts group;
    const char* labelPrefix;
    const char* noSource;
    const char* notInSource;
    const char* noDestination;
    const char* noGroup;
};

/// The SQL family's row, then the SNMP family's.
inline constexpr FamilyTexts kFamilyTexts[] = {
    {"SQL",
     {"tag=t\n", "CPrstSQLQuery::string", "Failed to set a query record from text.",
      "Cannot write a query record as text."},
     {"", "CPrstSQLQueryGroup::string", "Failed to set a query group record from text.",
      "Cannot write a query group record as text."},
     "", "Cannot find sql query group %1.", "Cannot find sql query %1 in sql query group %2.",
     "Cannot find SQL query group %1.", "No such group."},
    {"SNMP",
     {"prefix_name=mib\n", "CPrstSNMPQuery::string",
      "Failed to set an SMP query record from text.", "Cannot write an SNMP query record as text."},
     {"", "CPrstSNMPQueryGroup::string", "Failed to set a SNMP query group record from text.",
      "Cannot write a query group record as text."},
     "mib:", "Cannot find SNMP query group %1.",
     "Cannot find SNMP query %1 in SNMP query group %2.", "Cannot find snmp query group %1.",
     "No such SNMP query group."},
};

/// A family: its query class, its group class, the other family's group class and its row.
template <class Q, class G, class OTHER, int ROW> struct QueryFamily {
    using Query = Q;
    using Group = G;
    using OtherGroup = OTHER;
    static constexpr const FamilyTexts& texts = kFamilyTexts[ROW];
};
using SQLFamily = QueryFamily<CPrstSQLQuery, CPrstSQLQueryGroup, CPrstSNMPQueryGroup, 0>;
using SNMPFamily = QueryFamily<CPrstSNMPQuery, CPrstSNMPQueryGroup, CPrstSQLQueryGroup, 1>;

using QueryFamilyTypes = ::testing::Types<SQLFamily, SNMPFamily>;
/// Names typed tests after the family, or after the record class.
struct QueryTypeNames {
    template <class T> static std::string GetName(int) {
        if constexpr (requires { T::name(); })
            return T::name();
        else
            return T::texts.name;
    }
};

/// The text of a query of family F with the name, in the groups of the comma list.
template <class F> std::string queryText(const std::string& name, const std::string& groups) {
    std::string text = "name=" + name + "\n" + F::texts.query.lines;
    if (*F::texts.labelPrefix != '\0')
        text += "object_name=" + name + "\n";
    return text + "groups=" + groups + "\n";
}
/// How the family's move failures name the query.
template <class F> std::string queryLabel(const std::string& name) {
    return F::texts.labelPrefix + name;
}

/// One record class of family F: its query (GROUP false) or its group.
template <class F, bool GROUP> struct FamilyRecord {
    using Family = F;
    using Record = std::conditional_t<GROUP, typename F::Group, typename F::Query>;
    static constexpr const RecordTexts& texts = GROUP ? F::texts.group : F::texts.query;
    /// A text that sets a record of the class, named r.
    static std::string text() { return std::string("name=r\n") + texts.lines; }
    static std::string name() { return std::string(F::texts.name) + (GROUP ? "Group" : "Query"); }
};

} // namespace qel::test
