// class_b/dhcp/dhcp_base/CDHCP6Packet.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCP6MsgType.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacketSpares.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class COptionFactory;

/// A DHCPv6 message, relayed or not: the message store holds the innermost message's header
/// fields (-256 msg-type, -255 transaction-id) and options; one relay store per relay layer,
/// outermost first, holds that layer's header fields (-256, -254 hop-count, -253 link-address,
/// -252 peer-address) and its options but the relay message, which exists only on the wire.
/// Every parse ends with the message rules of the side that received it; every write starts
/// with the rules of the side that will receive it.
class CDHCP6Packet : public CDHCPPacket {
public:
    /// The most relay layers a datagram may have: a relay refuses a message whose hop count has
    /// reached 32, so no real path builds more.
    static constexpr uint64_t kMaxRelayDepth = 32;
    /// The size limit of every written packet.
    static constexpr uint64_t kMaxWireSize = 1280;

    CDHCP6Packet(CDHCPContext* context, const std::string& name);
    ~CDHCP6Packet() override;

    /// Does nothing: a DHCPv6 packet is only set from the wire or through its stores.
    void string(const std::string& text) override;
    /// The message store's text, then each relay store's, outermost first.
    std::string string() const override;

    qel::CHexStore clientIdentifier() const override;
    qel::CHexStore remoteId() const override;
    /// Option 18 (interface-id) of the innermost relay layer.
    qel::CHexStore circuitId() const override;
    std::string subscriberId() const override;
    void clear() override;
    /// The relay layers and the message, after the rules a client applies; more than
    /// kMaxRelayDepth layers are refused.
    unsigned char* serializeAsServer(uint64_t& length) override;
    /// The message alone, after the rules a server applies.
    unsigned char* serializeAsClient(uint64_t& length) override;
    /// Whether the last server write left a plan that the next one takes if the stores keep
    /// their shape.
    bool keepsWritePlan() const;
    void serverSetFromRaw(const unsigned char* bytes, uint64_t length,
                          qel::CIPAddress destination) override;
    void clientSetFromRaw(const unsigned char* bytes, uint64_t length,
                          qel::CIPAddress destination) override;
    /// What servers send is read as a client receives it, the rest as a server does. A
    /// relay-reply (a server's stored answer) is read with its relay layers.
    void unknownSetFromRaw(const unsigned char* bytes, uint64_t length,
                           qel::CIPAddress destination) override;
    uint64_t relayCount() const override { return _relays.size(); }
    COptionPtr options() override { return _message; }
    COptionPtr options() const override { return _message; }
    COptionPtr innerRelayOptions() override;
    COptionPtr innerRelayOptions() const override;
    COptionPtr outerRelayOptions() override;
    COptionPtr outerRelayOptions() const override;
    COptionStoreList& optionStores() override { return _relays; }
    const COptionStoreList& optionStores() const override { return _relays; }

    /// The peer-address of the innermost relay layer, else the address given.
    qel::CIPAddress clientAddress(const qel::CIPAddress& address) const;

    /// The rule of every message; returns its type.
    CDHCP6MsgType _commonAllCheck() const;
    /// The rules of a message a client receives.
    void _inboundClientCheck() const;
    /// The rules of a message a server receives; an unset destination is never unicast.
    void _inboundServerCheck(const qel::CIPAddress& destination) const;

    /// Where a store's header fields go on the wire and where a read puts them in the store.
    struct HeaderLayout;
    /// The shape of the last server write whose every part is of the usual kinds, kept so that
    /// the next write of that shape copies the values behind headers known already; a write of
    /// any other shape takes the general way.
    struct WritePlan;

private:
    /// What a destroyed packet leaves to the next one (see CDHCPPacketSpares).
    struct Spare;
    using Spares = CDHCPPacketSpares<Spare>;
    /// The raw buffer's size for a new packet.
    static constexpr uint64_t kInitialSize = 548;
    CDHCP6Packet(CDHCPContext* context, const std::string& name, Spare&& spare);

    struct RuleMembers;
    CDHCP6MsgType _commonAllCheck(const RuleMembers& members) const;
    /// Every rule of _inboundClientCheck, in its order.
    void _clientRules() const;
    /// `relays` lets a client-side read take relay layers (a stored relay-reply).
    void _setFromRaw(const unsigned char* bytes, uint64_t length,
                     const qel::CIPAddress& destination, bool server, bool relays = false);
    /// The layers read with the read's factory (the context's).
    void _setRelayRaw(COptionFactory& factory, uint64_t depth, const qel::CIPAddress& destination,
                      const unsigned char* bytes, uint64_t length, bool server, bool relays);
    void _setStdRaw(COptionFactory& factory, const qel::CIPAddress& destination,
                    const unsigned char* bytes, uint64_t length, bool server);
    /// Refuses more than kMaxRelayDepth relay layers, with the read's or the write's message.
    void _refuseDeepNesting(uint64_t layers, const char* method, const char* message) const;
    /// Writes a store's header fields in their fixed widths, then its other members, through
    /// the output context restarted for the store; `depth` is the relay layer's, -1 for the
    /// message.
    unsigned char* _writeStore(COption& store, const HeaderLayout& layout, unsigned char* at,
                               uint64_t& space, int64_t depth, COptionOutputContext& output);
    /// The header fields of _writeStore one by one, where they are not all in their usual
    /// place and form; whether they are where a read leaves them.
    bool _writeFields(COption& store, const HeaderLayout& layout, unsigned char*& at,
                      uint64_t& space, int64_t depth, COptionOutputContext& output);
    /// The store's members but its header fields, as the store's own write gives them;
    /// `asRead` when the fields are its first members.
    unsigned char* _writeMembers(COption& store, const HeaderLayout& layout, bool asRead,
                                 unsigned char* at, uint64_t space, COptionOutputContext& output);
    /// Writes -256 and -255, then the message's options.
    unsigned char* _writeMessage(unsigned char* at, uint64_t& space,
                                 COptionOutputContext& output);
    /// The definition's name of a top-level option, for the checks' messages.
    std::string _optionName(uint32_t tag) const;
    /// A header field's option for the slot (see _keptOption), as createByTag makes it.
    COptionPtr _headerOption(COptionFactory& factory, size_t slot, int32_t tag);

    /// The output context of this packet's writes, kept from write to write so that what the
    /// context's family leaves out is asked once, as the converters keep their family's
    /// widths; a write made while another is under way takes one of its own (see OutputScope).
    struct OutputScope;
    COptionOutputContext _output;
    bool _writing = false;
    std::unique_ptr<WritePlan> _plan;
    /// Whether the last write found its plan no longer fitting: the next general write keeps no
    /// plan, so that shapes that change from write to write are not planned each time.
    bool _planMissed = false;
    /// Makes `plan` the plan of the stores' shape, checked by writing it beside the general
    /// write's bytes; false, and no plan made, where some part is of another kind or the bytes
    /// differ.
    bool _makePlan(WritePlan& plan, const unsigned char* written, uint64_t length,
                   COptionOutputContext& output);
    /// The write of the plan's shape into `buffer` (zeroed); null, with the bytes written so far
    /// left, where the stores are no longer of that shape or a value needs the general way.
    unsigned char* _replay(const WritePlan& plan, unsigned char* buffer,
                           COptionOutputContext& output);

    COptionPtr _message;
    COptionStoreList _relays;
    /// The catalogue generation of the read in progress.
    uint64_t _readGeneration = 0;
};

} // namespace qel
