// class_b/dhcp/dhcp_base/CNodeContext.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CObject.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/CProvisioned.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <list>
#include <string>

namespace qel {

/// What the server knows of one client node while it serves a request: the node's options,
/// the addresses of the exchange, the client identifier and DUID, and the provisioning state.
/// Built and filled by the host; handlers read it. Takes no lock.
class CNodeContext : public qel::CObject {
public:
    using OptionList = std::list<COptionPtr>;

    explicit CNodeContext(void* handle);
    CNodeContext(void* handle, COptionPtr options, const OptionList& optionList,
                 const qel::CIPAddress& localAddress, const qel::CIPAddress& peerAddress);
    CNodeContext(const CNodeContext& other);
    CNodeContext& operator=(const CNodeContext& other);
    ~CNodeContext() override;

    /// A node context is not read from text: does nothing.
    void string(const std::string& text) override;
    /// "localaddr", "peeraddr", "clientid", "duid" and "provisioned" lines, then the text of
    /// the options and of each option of the list. An empty options pointer (or an empty
    /// pointer in the list) fails the dereference. An address that is not set writes as the
    /// empty text.
    std::string string() const override;

    void*& handle() { return _handle; }
    void* handle() const { return _handle; }
    COptionPtr options() const { return _options; }
    OptionList& optionList() { return _optionList; }
    const OptionList& optionList() const { return _optionList; }
    qel::CIPAddress& localAddress() { return _localAddress; }
    const qel::CIPAddress& localAddress() const { return _localAddress; }
    qel::CIPAddress& peerAddress() { return _peerAddress; }
    const qel::CIPAddress& peerAddress() const { return _peerAddress; }
    CProvisioned& provisioned() { return _provisioned; }
    const CProvisioned& provisioned() const { return _provisioned; }
    qel::CDeviceAccessToken& token() { return _provisioned.token(); }
    const qel::CDeviceAccessToken& token() const { return _provisioned.token(); }
    qel::CHexStore& clientId() { return _clientId; }
    const qel::CHexStore& clientId() const { return _clientId; }
    qel::CHexStore& duid() { return _duid; }
    const qel::CHexStore& duid() const { return _duid; }

    void setOptions(COptionPtr options) { _options = options; }
    void setToken(const qel::CDeviceAccessToken& token) { _provisioned.setToken(token); }
    /// Takes the bytes; the separator stays "-".
    void setClientId(const qel::CHexStore& clientId);
    void setDuid(const qel::CHexStore& duid);
    /// Copies the other list's pointers; the node's own list changes nothing.
    void setOptionList(const OptionList& list);

    /// Empties the option in place, unsets both addresses, resets the provisioning state,
    /// empties both identifiers and the option list. The handle stays.
    void reset();

private:
    void* _handle;
    COptionPtr _options;
    OptionList _optionList;
    qel::CIPAddress _localAddress{qel::CIPAddress::UNKNOWN};
    qel::CIPAddress _peerAddress{qel::CIPAddress::UNKNOWN};
    CProvisioned _provisioned;
    qel::CHexStore _clientId{16, "-"};
    qel::CHexStore _duid{16, "-"};
};

} // namespace qel
