// class_a/prst_generic/CPrstSQLQueryGroup.cpp
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/prst_generic/CPrstSQLQuery.h"

namespace qel {

// Implements the record class for stored query groups. Its constructors only forward to the
// query-group template base, and four static functions supply the class, table, link-table and
// column names, each a local static built on first call and returned by reference. The rest
// instantiates the templates the header declares extern.
CPrstSQLQueryGroup::CPrstSQLQueryGroup(CPrstContext* context, bool persistent) : Base(context, persistent) {}

CPrstSQLQueryGroup::CPrstSQLQueryGroup(CPrstContext* context, const CPrstID& id, bool persistent)
    : Base(context, id, persistent) {}

CPrstSQLQueryGroup::CPrstSQLQueryGroup(CPrstController* controller, const CPrstID& id, int)
    : Base(controller, id, 0) {}

CPrstSQLQueryGroup::~CPrstSQLQueryGroup() = default;

const std::string& CPrstSQLQueryGroup::prstClassName() {
    static const std::string name("CPrstSQLQueryGroup");
    return name;
}

const std::string& CPrstSQLQueryGroup::queryTable() {
    static const std::string name("qel_query_groups");
    return name;
}

const std::string& CPrstSQLQueryGroup::linkTable() {
    static const std::string name("qel_query_grp_links");
    return name;
}

// Names a column of the other end's table: QUERY_GROUPS belongs to qel_sql_query, while the
// group's own link column is QUERY_MEMBERS.
const std::string& CPrstSQLQueryGroup::peerColumn() {
    static const std::string name("QUERY_GROUPS");
    return name;
}

// The header's extern declarations suppress implicit instantiation in its includers, so removing
// one of these shows up as unresolved symbols at link time.
template class CIPersistentObject<CPrstSQLQueryGroup>;
template class CFirstClassObject<CPrstSQLQueryGroup>;
template class CPersistentSecuredObject<CPrstSQLQueryGroup>;

template class CPrstLink2ManyAttr<CPrstSQLQueryGroup, CPrstSQLQuery>;
template class CPrstBiLink2ManyAttr<CPrstSQLQueryGroup, CPrstSQLQuery, CPrstBiLink2OrderedMany, 0>;
template class CPrstBiLinkByIndexAttr<CPrstSQLQueryGroup, CPrstSQLQuery,
                                      CPrstBiLink2OrderedMany, 0>;

} // namespace qel
