// class_b/dhcp/dhcp_base/CDHCP4Packet.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCP4MsgType.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacketSpares.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class COptionFactory;
class COptionLookup;
class COptionOutputContext;

/// A DHCPv4 or BOOTP packet: one option store holding the fifteen header fields (tags -32 to
/// -18) and the options of the option area.
class CDHCP4Packet : public CDHCPPacket {
public:
    /// The fixed header and the magic cookie.
    static constexpr uint64_t kFixedSize = 240;
    /// The type code that a look-up by tag matches with options of every type.
    static constexpr int32_t kAnyType = COptionType::UNKNOWN;

    CDHCP4Packet(CDHCPContext* context, const std::string& name);
    ~CDHCP4Packet() override;

    using CDHCPPacket::string;
    /// The option store's text.
    std::string string() const override;

    qel::CHexStore clientIdentifier() const override;
    qel::CHexStore remoteId() const override;
    qel::CHexStore circuitId() const override;
    std::string subscriberId() const override;
    void clear() override;
    unsigned char* serializeAsServer(uint64_t& length) override;
    unsigned char* serializeAsClient(uint64_t& length) override;
    void serverSetFromRaw(const unsigned char* bytes, uint64_t length,
                          qel::CIPAddress destination) override;
    void clientSetFromRaw(const unsigned char* bytes, uint64_t length,
                          qel::CIPAddress destination) override;
    /// Op 1 is read as received by a server, op 2 as received by a client.
    void unknownSetFromRaw(const unsigned char* bytes, uint64_t length,
                           qel::CIPAddress destination) override;
    uint64_t relayCount() const override;
    COptionPtr options() override { return _stores.front(); }
    COptionPtr options() const override { return _stores.front(); }
    COptionPtr innerRelayOptions() override { return _stores.front(); }
    COptionPtr innerRelayOptions() const override { return _stores.front(); }
    COptionPtr outerRelayOptions() override { return _stores.front(); }
    COptionPtr outerRelayOptions() const override { return _stores.front(); }
    COptionStoreList& optionStores() override { return _stores; }
    const COptionStoreList& optionStores() const override { return _stores; }

    /// A packet's bytes with the options that option 52 puts in the file and sname fields
    /// moved to the options field after its own (RFC 2131 section 4.1, RFC 3396: options,
    /// then file, then sname), without option 52 and with those fields zero; empty when the
    /// packet holds no option 52 (or is shorter than its fixed part). A field's options end at
    /// its end option or at the first one cut short.
    static std::vector<unsigned char> unfoldOverload(const unsigned char* bytes, uint64_t length);
    /// Option 53, else 253/254 from the op field, else 255.
    CDHCP4MsgType messageType() const;
    /// giaddr when it is set and not 0.0.0.0.
    bool relayAddress(qel::CIPAddress& address) const;
    qel::CIPAddress clientAddress() const;
    qel::CIPAddress yourAddress() const;
    qel::CHexStore hardwareAddress() const;
    std::string remoteIdText() const;
    std::string circuitIdText() const;
    std::string leaseTimeText() const;
    void parameterRequestList(std::vector<int>& codes) const;
    bool isBroadcast() const;
    void setBroadcast(bool broadcast) { _forcedBroadcast = broadcast; }
    /// Server control option 1006.
    bool controlValue16(uint16_t& value) const;
    /// An empty option of the tag, as the factory's createByTag(tag, standard vendor, no parent,
    /// must exist) makes it. For a header field of the catalogue's type, the one this packet
    /// keeps for the field when it may be reused (held nowhere else, made under the current
    /// catalogue and unchanged since), else a new one that it keeps: what a reply fills and
    /// appends.
    COptionPtr newHeaderField(int32_t tag);

    /// The DHCP context's DHCPv4 range, so that what it classifies as control is never
    /// written and nothing else is held back.
    static bool _isServerControlTag(int64_t tag) { return tag >= 1000 && tag <= 2999; }
    /// htype followed by chaddr; empty when chaddr is.
    qel::CHexStore _clientIdFromHardware() const;

private:
    /// Makes a reply's header fields through _newHeaderField.
    friend class CDHCP4ReplySkeleton;
    /// What a destroyed packet leaves to the next one (see CDHCPPacketSpares).
    struct Spare;
    using Spares = CDHCPPacketSpares<Spare>;
    /// The raw buffer's size for a new packet.
    static constexpr uint64_t kInitialSize = 548;
    CDHCP4Packet(CDHCPContext* context, const std::string& name, Spare&& spare);

    void _setFromRaw(const unsigned char* bytes, uint64_t length);
    void _parse(uint64_t length);
    /// Empties the store for a read; true when the header fields of the last read stay in it,
    /// in their order, with the values that the read replaces.
    bool _emptyStore(uint64_t generation);
    struct HeaderDefinitions;
    /// One write's state, passed from step to step.
    struct Write {
        Write(unsigned char* start, uint64_t size, COptionOutputContext& context, bool serverSide)
            : buffer(start), at(start + kFixedSize), budget(size - kFixedSize - 1), output(context),
              server(serverSide) {}
        unsigned char* buffer;
        unsigned char* at;
        /// What the options may take, the end option's byte kept back.
        uint64_t budget;
        COptionOutputContext& output;
        bool server;
        /// Whether the store holds option 53, and whether that holds a value (`type`).
        bool typed = false;
        bool typeValued = false;
        /// Option 53's type; a packet without it is a BOOTP reply.
        uint8_t type = CDHCP4MsgType::kBootpReply;
        /// A server's nak, which carries little more than who sends it.
        bool reduced = false;
        /// The codes of the request list that a server's write has handled.
        std::vector<uint32_t> requested;
        /// Whether option 43 has been written.
        bool vendorData = false;
        /// The header fields' definitions of the write's catalogue state.
        const HeaderDefinitions* header = nullptr;
    };
    unsigned char* _serialize(uint64_t& length, bool server);
    /// Whether a write that leaves the tag out writes it all the same: a server's option 60
    /// beside the option 43 that it names the vendor of.
    bool _namesVendorData(uint32_t tag, const Write& write) const;
    /// The buffer size of a write: the wished length within the client's and the controls'
    /// limits.
    uint64_t _bufferSize(uint64_t length, bool server);
    /// Option 53, which sets the write's type, then the subnet mask.
    void _writeLeadingOptions(Write& write);
    /// The lease times, the requested options and the boot server options.
    void _writeServerOptions(Write& write);
    /// The store's options in store order: the header fields and what no other step writes.
    void _writeStoredOptions(Write& write);
    /// The relay agent information and the end option.
    void _writeClosingOptions(Write& write, COptionFactory& factory, uint64_t generation);
    /// Refuses an option 81 a client may not send, and gives a server's write one whose rcodes
    /// are 255.
    void _checkOption81Transmit(bool server);
    /// For a header tag (the option's, given as `tag`), writes the option into its field of
    /// the buffer and answers true, also when the write fails (the failure is reported);
    /// answers false for any other tag. What the option's filter leaves out is not written.
    bool _writeHeaderField(COption& option, uint32_t tag, unsigned char* buffer,
                           uint32_t addressSize, COptionOutputContext& output,
                           const HeaderDefinitions& known);
    /// Writes the option with its header at the write's position, within its budget.
    void _writeOption(COption& option, Write& write);
    /// `type` is the write's message type, as messageType() tells it.
    std::vector<COptionPtr> _leaseTimeOptions(uint8_t type);
    void _writeRequestedOptions(Write& write);
    std::vector<COptionPtr> _bootServerOptions();
    void _maxMessageSize(uint64_t& size);
    void _controlSize(uint64_t& size);
    /// Control option 1010 becomes siaddr for offers, acks and BOOTP replies.
    void _applyNextServer(uint8_t type);
    /// Control option 1005 becomes sname for acks and BOOTP replies.
    void _applyServerName(uint8_t type);
    /// Control option 1000 becomes file.
    void _applyBootFile(uint8_t type);
    /// Its callers pass over a control that the write's scan shows absent.
    void _applyControl(uint32_t control, int32_t header, bool address);
    COptionPtr _find(int32_t tag, int32_t type = kAnyType) const;
    std::string _subOptionText(uint32_t sub) const;

    /// The catalogue's definitions of the header fields (null for one that is missing or of
    /// another type), for the catalogue state of the generation.
    struct HeaderDefinitions {
        uint64_t generation = 0;
        std::vector<std::shared_ptr<const COptionAttributes>> fields;
        /// Bit i for field i (of the field order of kHeader) of a definition without a length
        /// prefix (`plainRead`), and also, for a string, without a terminating zero
        /// (`plainWrite`): what a read and a write in place ask of it.
        uint32_t plainRead = 0;
        uint32_t plainWrite = 0;
    };
    const HeaderDefinitions& _headerDefinitions(const COptionLookup& lookup);
    /// The same for a caller that has the lookup's generation at hand: the kept ones in line.
    const HeaderDefinitions& _headerDefinitions(const COptionLookup& lookup, uint64_t generation) {
        return _header.generation == generation && !_header.fields.empty()
                   ? _header
                   : _headerDefinitions(lookup);
    }
    /// newHeaderField with the context's catalogue and factory at hand; a kept field keeps its
    /// values unless `emptied`, for a caller that gives it all of its values at once.
    COptionPtr _newHeaderField(int32_t tag, const COptionLookup& lookup, COptionFactory& factory,
                               bool emptied = true);
    /// The kept field of a header tag that the catalogue's definitions `known` (of this
    /// packet's _headerDefinitions) type as the field, when it may be reused as it is (values
    /// and parent unchanged); null otherwise, where _newHeaderField would make a new one.
    const COptionPtr* _keptHeaderField(int32_t tag, const HeaderDefinitions& known);

    /// The first store member of each tag a write looks up, found in one pass; valid during a
    /// write until the write changes the store.
    struct Scan {
        /// The tags a write looks up (their list is checked against it).
        static constexpr size_t kTags = 19;
        bool valid = false;
        const COptionPtr* first[kTags] = {};
        /// The tag of each store member, in store order.
        std::vector<uint32_t> tags;
    };
    void _scanStore();

    /// Empties the client id that clientIdentifier keeps; an empty one is left as it is.
    void _forgetClientId() {
        if (!_clientIdCache.isEmpty())
            _clientIdCache.set(nullptr, 0);
    }

    /// The address size of the context's family, asked once (0 until then).
    uint32_t _addressSize();

    COptionStoreList _stores;
    uint32_t _familyAddressSize = 0;
    HeaderDefinitions _header;
    Scan _scan;
    bool _forcedBroadcast = false;
    mutable qel::CHexStore _clientIdCache;
};

} // namespace qel
