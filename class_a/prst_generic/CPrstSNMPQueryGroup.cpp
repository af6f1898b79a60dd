// class_a/prst_generic/CPrstSNMPQueryGroup.cpp
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/prst_generic/CPrstSNMPQuery.h"

namespace qel {

// Supplies the constructors, names and template instantiations of the SNMP query group, while the
// behaviour comes from the CPrstQueryGroup base, which takes the group and its member class as
// arguments. The table and column names here must agree with the ones CPrstSNMPQuery gives its own
// end of the link.
CPrstSNMPQueryGroup::CPrstSNMPQueryGroup(CPrstContext* context, bool persistent) : Base(context, persistent) {}

CPrstSNMPQueryGroup::CPrstSNMPQueryGroup(CPrstContext* context, const CPrstID& id, bool persistent)
    : Base(context, id, persistent) {}

// The int only selects this overload; the base gets a plain 0.
CPrstSNMPQueryGroup::CPrstSNMPQueryGroup(CPrstController* controller, const CPrstID& id, int)
    : Base(controller, id, 0) {}

CPrstSNMPQueryGroup::~CPrstSNMPQueryGroup() = default;

const std::string& CPrstSNMPQueryGroup::prstClassName() {
    static const std::string name("CPrstSNMPQueryGroup");
    return name;
}

const std::string& CPrstSNMPQueryGroup::queryTable() {
    static const std::string name("qel_snmp_groups");
    return name;
}

// CPrstSNMPQuery builds its group link on the same table name, kept there as a separate constant.
const std::string& CPrstSNMPQueryGroup::linkTable() {
    static const std::string name("qel_snmp_grp_links");
    return name;
}

const std::string& CPrstSNMPQueryGroup::peerColumn() {
    static const std::string name("GROUP_MEMBERS");
    return name;
}

const std::string& CPrstSNMPQueryGroup::typeName() {
    static const std::string name("snmp_query_group");
    return name;
}

template class CIPersistentObject<CPrstSNMPQueryGroup>;
template class CFirstClassObject<CPrstSNMPQueryGroup>;
template class CPersistentSecuredObject<CPrstSNMPQueryGroup>;

// The group's end of the link has index 0 and the query's end index 1.
template class CPrstLink2ManyAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery>;
template class CPrstBiLink2ManyAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery,
                                    CPrstBiLink2OrderedMany, 0>;
template class CPrstBiLinkByIndexAttr<CPrstSNMPQueryGroup, CPrstSNMPQuery,
                                      CPrstBiLink2OrderedMany, 0>;

} // namespace qel
