// class_b/dhcp/dhcp_database/CBindingIdentifier.cpp
#include "class_b/dhcp/dhcp_database/CBindingIdentifier.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"

namespace qel {

CBindingIdentifier::~CBindingIdentifier() = default;

void CBindingIdentifier::string(const std::string&) {}

std::string CBindingIdentifier::string() const {
    return {};
}

void CBindingIdentifier::_finalAssign(const CBinding4Identifier& source) {
    _refuseAssign(source);
}

void CBindingIdentifier::_finalAssign(const CBinding6Identifier& source) {
    _refuseAssign(source);
}

bool CBindingIdentifier::_finalEqual(const CBinding4Identifier& right) const {
    _refuseEqual(right);
}

bool CBindingIdentifier::_finalEqual(const CBinding6Identifier& right) const {
    _refuseEqual(right);
}

bool CBindingIdentifier::_finalLessThan(const CBinding6Identifier& right) const {
    _refuseLessThan(right);
}

bool CBindingIdentifier::_finalLessThan(const CBinding4Identifier& right) const {
    _refuseLessThan(right);
}

CBindingIdentifier& CBindingIdentifier::operator=(const CBindingIdentifier& other) {
    if (this != &other)
        other.assignTo(*this);
    return *this;
}

void CBindingIdentifier::_refuseAssign(const CBindingIdentifier& source) const {
    QEL_THROW(CPrstException<10>, "CBindingIdentifier::_finalAssign",
              CMessage("Cannot assign binding identifier %1 to instance %2.")
                  << source.string() << string(),
              CMessage("Type mismatch."));
}

void CBindingIdentifier::_refuseEqual(const CBindingIdentifier& right) const {
    QEL_THROW(CPrstException<10>, "CBindingIdentifier::_finalEqual",
              CMessage("Cannot test if binding identifier %1 is equal to %2.")
                  << string() << right.string(),
              CMessage("Type mismatch."));
}

void CBindingIdentifier::_refuseLessThan(const CBindingIdentifier& right) const {
    QEL_THROW(CPrstException<10>, "CBindingIdentifier::_finalLessThan",
              CMessage("Cannot test if binding identifier %1 is less than %2.")
                  << string() << right.string(),
              CMessage("Type mismatch."));
}

} // namespace qel
