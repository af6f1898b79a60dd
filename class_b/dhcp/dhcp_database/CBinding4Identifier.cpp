// class_b/dhcp/dhcp_database/CBinding4Identifier.cpp
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"

#include "class_b/dhcp/dhcp_database/CIdentifierExchange.h"

namespace qel {

CBinding4Identifier::CBinding4Identifier() : _clientId(16, "-") {}

CBinding4Identifier::CBinding4Identifier(const qel::CHexStore& clientId) : _clientId(clientId) {}

CBinding4Identifier::CBinding4Identifier(const CBinding4Identifier& other)
    : CBindingIdentifier(other), _clientId(other._clientId) {}

CBinding4Identifier::~CBinding4Identifier() = default;

CBinding4Identifier& CBinding4Identifier::operator=(const CBinding4Identifier& other) {
    _finalAssign(other);
    return *this;
}

CBinding4Identifier& CBinding4Identifier::operator=(const qel::CHexStore& clientId) {
    _clientId = clientId;
    return *this;
}

void CBinding4Identifier::string(const std::string& text) {
    _clientId.string(text);
}

std::string CBinding4Identifier::string() const {
    return _clientId.string();
}

void CBinding4Identifier::clear() {
    _clientId.set(nullptr, 0);
}

void CBinding4Identifier::_finalAssign(const CBinding4Identifier& source) {
    if (this != &source)
        _clientId = source._clientId;
}

bool CBinding4Identifier::_finalEqual(const CBinding4Identifier& right) const {
    return _clientId == right._clientId;
}

bool CBinding4Identifier::_finalLessThan(const CBinding4Identifier& right) const {
    return _clientId < right._clientId;
}

void CBinding4Identifier::writePendingArgs(CIdentifierExchange& record,
                                           qel::CStringMap& args) const {
    record.setArgs(*this, args);
}

void CBinding4Identifier::writeFBindingArgs(CIdentifierExchange& record,
                                            qel::CStringMap& args) const {
    record.setArgs(*this, args);
}

void CBinding4Identifier::writeBindingArgs(CIdentifierExchange& record,
                                           qel::CStringMap& args) const {
    record.setArgs(*this, args);
}

void CBinding4Identifier::writeToPending(CIdentifierExchange& record) const {
    record.assignIdentifier(*this);
}

void CBinding4Identifier::writeToFBinding(CIdentifierExchange& record) const {
    record.assignIdentifier(*this);
}

void CBinding4Identifier::writeToBinding(CIdentifierExchange& record) const {
    record.assignIdentifier(*this);
}

CBindingIdentifier* CBinding4Identifier::clone() const {
    return new CBinding4Identifier(*this);
}

void CBinding4Identifier::readFromPending(CIdentifierExchange& record) {
    record.fillIdentifier(*this);
}

void CBinding4Identifier::readFromFBinding(CIdentifierExchange& record) {
    record.fillIdentifier(*this);
}

void CBinding4Identifier::readFromBinding(CIdentifierExchange& record) {
    record.fillIdentifier(*this);
}

void CBinding4Identifier::assignTo(CBindingIdentifier& target) const {
    target._finalAssign(*this);
}

bool CBinding4Identifier::isEqualTo(const CBindingIdentifier& other) const {
    return other._finalEqual(*this);
}

bool CBinding4Identifier::isGreaterThan(const CBindingIdentifier& other) const {
    return other._finalLessThan(*this);
}

} // namespace qel
