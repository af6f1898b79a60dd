// class_b/dhcp/dhcp_database/CBinding6Identifier.cpp
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"

#include "class_b/dhcp/dhcp_database/CIdentifierExchange.h"

#include <utility>

namespace qel {

CBinding6Identifier::CBinding6Identifier(const CBinding6Tuple& tuple) : _tuple(tuple) {}

CBinding6Identifier::CBinding6Identifier(qel::CHexStore duid, CIAType iaType, uint32_t iaid)
    : _tuple(std::move(duid), iaType, iaid) {}

CBinding6Identifier::CBinding6Identifier(const CBinding6Identifier& other)
    : CBindingIdentifier(other), _tuple(other._tuple) {}

CBinding6Identifier::~CBinding6Identifier() = default;

CBinding6Identifier& CBinding6Identifier::operator=(const CBinding6Identifier& other) {
    _finalAssign(other);
    return *this;
}

void CBinding6Identifier::string(const std::string& text) {
    _tuple.string(text);
}

std::string CBinding6Identifier::string() const {
    return _tuple.string();
}

void CBinding6Identifier::clear() {
    _tuple.clear();
}

void CBinding6Identifier::_finalAssign(const CBinding6Identifier& source) {
    _tuple = source._tuple;
}

bool CBinding6Identifier::_finalEqual(const CBinding6Identifier& right) const {
    return _tuple == right._tuple;
}

bool CBinding6Identifier::_finalLessThan(const CBinding6Identifier& right) const {
    return _tuple < right._tuple;
}

void CBinding6Identifier::writePendingArgs(CIdentifierExchange& record,
                                           qel::CStringMap& args) const {
    record.setArgs(*this, args);
}

void CBinding6Identifier::writeFBindingArgs(CIdentifierExchange& record,
                                            qel::CStringMap& args) const {
    record.setArgs(*this, args);
}

void CBinding6Identifier::writeBindingArgs(CIdentifierExchange& record,
                                           qel::CStringMap& args) const {
    record.setArgs(*this, args);
}

void CBinding6Identifier::writeToPending(CIdentifierExchange& record) const {
    record.assignIdentifier(*this);
}

void CBinding6Identifier::writeToFBinding(CIdentifierExchange& record) const {
    record.assignIdentifier(*this);
}

void CBinding6Identifier::writeToBinding(CIdentifierExchange& record) const {
    record.assignIdentifier(*this);
}

CBindingIdentifier* CBinding6Identifier::clone() const {
    return new CBinding6Identifier(*this);
}

void CBinding6Identifier::readFromPending(CIdentifierExchange& record) {
    record.fillIdentifier(*this);
}

void CBinding6Identifier::readFromFBinding(CIdentifierExchange& record) {
    record.fillIdentifier(*this);
}

void CBinding6Identifier::readFromBinding(CIdentifierExchange& record) {
    record.fillIdentifier(*this);
}

void CBinding6Identifier::assignTo(CBindingIdentifier& target) const {
    target._finalAssign(*this);
}

bool CBinding6Identifier::isEqualTo(const CBindingIdentifier& other) const {
    return other._finalEqual(*this);
}

bool CBinding6Identifier::isGreaterThan(const CBindingIdentifier& other) const {
    return other._finalLessThan(*this);
}

} // namespace qel
