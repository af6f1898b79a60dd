// class_b/dhcp/dhcp_database/CPrstAPoolMark.cpp
#include "class_b/dhcp/dhcp_database/CPrstAPoolMark.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

namespace qel {

CPrstAPoolMark::~CPrstAPoolMark() = default;

const std::string& CPrstAPoolMark::prstClassName() {
    static const std::string name("CPrstAPoolMark");
    return name;
}

const std::string& CPrstAPoolMark::marksTableBase() {
    static const std::string name("dhcp_apool_marks");
    return name;
}

const std::string& CPrstAPoolMark::poolStatement() {
    static const std::string name("apool_mark.pool_oid");
    return name;
}

template class CIPersistentObject<CPrstAPoolMark>;
template class CFirstClassObject<CPrstAPoolMark>;
template class CPersistentSecuredObject<CPrstAPoolMark>;

} // namespace qel
