// class_b/dhcp/dhcp_database/CPrstNPoolMark.cpp
#include "class_b/dhcp/dhcp_database/CPrstNPoolMark.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

namespace qel {

// Gives network pool marks their class name, table base and statement name, each a function-local
// static whose reference stays valid, and holds the explicit instantiations of their persistence
// templates.
CPrstNPoolMark::~CPrstNPoolMark() = default;

const std::string& CPrstNPoolMark::prstClassName() {
    static const std::string name("CPrstNPoolMark");
    return name;
}

const std::string& CPrstNPoolMark::marksTableBase() {
    static const std::string name("dhcp_npool_marks");
    return name;
}

const std::string& CPrstNPoolMark::poolStatement() {
    static const std::string name("npool_mark.pool_oid");
    return name;
}

// Pairs with the extern declarations in the header.
template class CIPersistentObject<CPrstNPoolMark>;
template class CFirstClassObject<CPrstNPoolMark>;
template class CPersistentSecuredObject<CPrstNPoolMark>;

} // namespace qel
