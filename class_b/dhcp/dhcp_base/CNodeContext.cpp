// class_b/dhcp/dhcp_base/CNodeContext.cpp
#include "class_b/dhcp/dhcp_base/CNodeContext.h"

namespace qel {

namespace {

std::string addressText(const qel::CIPAddress& address) {
    return address.isSet() ? address.string() : std::string();
}

void copyBytes(qel::CHexStore& target, const qel::CHexStore& source) {
    if (&target != &source)
        target.set(source.rawData(), source.size());
}

} // namespace

CNodeContext::CNodeContext(void* handle) : _handle(handle) {}

CNodeContext::CNodeContext(void* handle, COptionPtr options, const OptionList& optionList,
                           const qel::CIPAddress& localAddress, const qel::CIPAddress& peerAddress)
    : _handle(handle), _options(options), _optionList(optionList), _localAddress(localAddress),
      _peerAddress(peerAddress) {}

CNodeContext::CNodeContext(const CNodeContext& other)
    : qel::CObject(other), _handle(other._handle), _options(other._options),
      _optionList(other._optionList), _localAddress(other._localAddress),
      _peerAddress(other._peerAddress), _provisioned(other._provisioned) {
    copyBytes(_clientId, other._clientId);
    copyBytes(_duid, other._duid);
}

CNodeContext& CNodeContext::operator=(const CNodeContext& other) {
    _handle = other._handle;
    _options = other._options;
    setOptionList(other._optionList);
    _localAddress = other._localAddress;
    _peerAddress = other._peerAddress;
    _provisioned = other._provisioned;
    copyBytes(_clientId, other._clientId);
    copyBytes(_duid, other._duid);
    return *this;
}

CNodeContext::~CNodeContext() = default;

void CNodeContext::string(const std::string&) {}

std::string CNodeContext::string() const {
    std::string text;
    text += "localaddr = " + addressText(_localAddress) + "\n";
    text += "peeraddr = " + addressText(_peerAddress) + "\n";
    text += "clientid = " + _clientId.string() + "\n";
    text += "duid = " + _duid.string() + "\n";
    text += "provisioned = " + _provisioned.string() + "\n";
    text += _options->string();
    for (const COptionPtr& option : _optionList)
        text += option->string();
    return text;
}

void CNodeContext::setClientId(const qel::CHexStore& clientId) {
    copyBytes(_clientId, clientId);
}

void CNodeContext::setDuid(const qel::CHexStore& duid) {
    copyBytes(_duid, duid);
}

void CNodeContext::setOptionList(const OptionList& list) {
    if (&list != &_optionList)
        _optionList = list;
}

void CNodeContext::reset() {
    if (_options.get() != nullptr)
        _options->clearValues();
    _localAddress.reset(qel::CIPAddress::UNKNOWN);
    _peerAddress.reset(qel::CIPAddress::UNKNOWN);
    _provisioned.reset();
    _clientId.clear();
    _duid.clear();
    _optionList.clear();
}

} // namespace qel
