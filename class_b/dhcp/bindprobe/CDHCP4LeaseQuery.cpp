// class_b/dhcp/bindprobe/CDHCP4LeaseQuery.cpp
#include "class_b/dhcp/bindprobe/CDHCP4LeaseQuery.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionTransforms.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/OptionFind.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace qel {

namespace {

constexpr size_t kChaddrSize = 16;
// The timers a reply takes from the binding, in the order a reply without a request list
// holds them.
constexpr uint32_t kTimers[] = {DHO_DHCP_LEASE_TIME, DHO_DHCP_RENEWAL_TIME,
                                DHO_DHCP_REBINDING_TIME};

// The stored packet types in merge order; the later wins tag by tag.
const char* const kMergeOrder[] = {"discover", "offer", "ack", "request/ack", "request"};

bool isTimer(uint32_t tag) {
    return std::find(std::begin(kTimers), std::end(kTimers), tag) != std::end(kTimers);
}

// Whether the stored packet names a hardware address: a length and a non-zero chaddr.
bool namesHardware(const CDHCPPacket& packet) {
    COptionPtr htype = findOrNull(packet.options(), CTagPath(DHCP4_HTYPE)),
               chaddr = findOrNull(packet.options(), CTagPath(DHCP4_CHADDR));
    if (!htype.isValid() || htype->valueCount() == 0 || !chaddr.isValid() ||
        chaddr->valueCount() == 0)
        return false;
    const CHexStore bytes = CValueTypeConverter::asHexStore(chaddr, 0);
    if (bytes.isEmpty() || bytes.size() > kChaddrSize)
        return false;
    return !bytes.isZero();
}

// Lease time (51) of an active binding: the seconds left; an infinite lease stays infinite.
CTimeT leaseTime(const CILeaseQueryRecords::Binding& binding, int64_t now) {
    if (binding.infinite())
        return CTimeT(-1);
    return CTimeT(std::min<int64_t>(binding.remaining(now), 0xFFFFFFFEll));
}

// A timer option of the stored grant in seconds; -1 when it has none.
int64_t grantSeconds(const CDHCPPacket& grant, uint32_t tag) {
    COptionPtr held = findOrNull(grant.options(), CTagPath(tag));
    if (!held.isValid() || held->valueCount() == 0)
        return -1;
    return static_cast<int64_t>(static_cast<uint32_t>(CValueTypeConverter::asTimeT(held, 0).value()));
}

// The renewal (58) or rebinding (59) time the client was given at its last transaction: the
// stored grant's when that grant is of this lease (its lease time is the binding's), else the
// defaults of RFC 2131 section 4.4.5 (half and seven eighths of the lease). -1 for an infinite
// timer, as an infinite lease has.
int64_t grantedTimer(const CILeaseQueryRecords::Binding& binding, uint32_t tag,
                     const CDHCPPacket* grant) {
    if (binding.infinite())
        return -1;
    if (grant != nullptr && grantSeconds(*grant, DHO_DHCP_LEASE_TIME) == binding.duration) {
        const int64_t seconds = grantSeconds(*grant, tag);
        if (seconds >= 0)
            return seconds == 0xFFFFFFFFll ? -1 : seconds;
    }
    return tag == DHO_DHCP_RENEWAL_TIME ? binding.duration / 2 : binding.duration * 7 / 8;
}

} // namespace

int32_t CDHCP4LeaseQuery::_handle4(const CDHCPQueryContext& query, CDHCPPacket& request,
                                   CDHCPPacket& reply) {
    const CIPAddress& sender = query.sourceAddress();
    COptionPtr giaddr = findOrNull(request.options(), CTagPath(DHCP4_GIADDR));
    if (!giaddr.isValid() || giaddr->valueCount() == 0 ||
        CValueTypeConverter::asIPAddress(giaddr, 0).isZero()) {
        _logRefusal(CException::Warning, sender,
                    CMessage("Dropping lease-query from host '%1'. Field 'giaddr' does not "
                             "contain a valid ip address.")
                        << sender.string());
        return kDrop;
    }
    // The answer goes to giaddr: both the sender and that address must be admitted.
    const CIPAddress relay = CValueTypeConverter::asIPAddress(giaddr, 0);
    if (!isAllowedSource(sender) || !isAllowedSource(relay)) {
        _logRefusal(CException::Audit, sender,
                    CMessage("Dropping lease-query from host '%1' for relay agent '%2'. This "
                             "host is not authorized to query this server.")
                        << sender.string() << relay.string());
        return kDrop;
    }
    // RFC 3046 section 2.2: the relay agent information of the query comes back in every
    // answer, in place of any the client's history holds (one packet has one option 82).
    COptionPtr agent = findOrNull(request.options(), CTagPath(DHO_DHCP_AGENT_OPTIONS));
    if (agent.isValid()) {
        reply.options()->erase(CTagPath(DHO_DHCP_AGENT_OPTIONS));
        reply.options()->append(agent->clone(_context, nullptr), CTagPath());
    }
    COptionPtr ciaddr;
    COptionPtr queried = findOrNull(request.options(), CTagPath(DHCP4_CIADDR));
    if (queried.isValid()) {
        ciaddr = _factory().duplicate(queried);
        reply.options()->append(ciaddr, CTagPath());
    } else {
        ciaddr = _addTop(reply.options(), DHCP4_CIADDR);
    }
    CIPAddress address(4);
    if (ciaddr->valueCount() != 0)
        address = CValueTypeConverter::asIPAddress(ciaddr, 0);
    if (!address.isZero()) {
        _queryByAddress(address, request, reply);
        return kSend4;
    }
    ciaddr->clearValues();
    COptionPtr clientId = findOrNull(request.options(), CTagPath(DHO_DHCP_CLIENT_IDENTIFIER));
    if (clientId.isValid()) {
        _queryByClientId(
            _records->bindings4ByClientId(CValueTypeConverter::asHexStore(clientId, 0)), request,
            reply, ciaddr, Known{});
        return kSend4;
    }
    const CHexStore key = request.clientIdentifier();
    if (key.isEmpty()) {
        _logRefusal(CException::Warning, sender,
                    CMessage("Dropping lease-query from host '%1'. Cannot determine query type.")
                        << sender.string());
        return kDrop;
    }
    // The client of the stored packets with that hardware address, else a client whose
    // identifier is the hardware type and address (type 1 and the MAC, the usual form).
    // The packets of the key as a primary id come with them, for a client found by the key.
    // The key's own bindings come first: when they tell that no packet is stored under the
    // key, neither look-up of packets can find one.
    std::vector<Binding> bindings = _records->bindings4ByClientIdOfEitherId(key);
    std::vector<Packet> packets, keyPackets;
    const bool none = !bindings.empty() && bindings.front().asPrimary == Binding::Stored::None &&
                      bindings.front().asSecondary == Binding::Stored::None;
    if (!none) {
        _records->packetsBySecondaryAndPrimaryId(key, packets, keyPackets);
        if (!packets.empty() && packets.front().primaryId.string() != key.string()) {
            auto found = _records->bindings4ByClientId(packets.front().primaryId);
            if (!found.empty())
                bindings = std::move(found);
        }
    }
    _queryByClientId(bindings, request, reply, ciaddr, Known{&key, &keyPackets});
    return kSend4;
}

void CDHCP4LeaseQuery::_queryByAddress(const CIPAddress& address, CDHCPPacket& request,
                                       CDHCPPacket& reply) {
    const auto bindings = _records->bindingsByAddress(address);
    if (bindings.empty()) {
        // An address no pool of this server holds is not this server's to report on.
        _setType(reply, _records->inPool(address) ? DHCPLEASEUNASSIGNED : DHCPLEASEUNKNOWN);
        return;
    }
    const int64_t now = _now();
    const auto active = std::find_if(bindings.begin(), bindings.end(),
                                     [now](const Binding& b) { return b.active(now); });
    // RFC 4388 section 6.4.2: an address no client holds is answered with the query's own
    // fields alone.
    if (active == bindings.end()) {
        _setType(reply, DHCPLEASEUNASSIGNED);
        return;
    }
    _setType(reply, DHCPLEASEACTIVE);
    _report(*active, request, reply, Known{});
}

void CDHCP4LeaseQuery::_queryByClientId(const std::vector<Binding>& bindings, CDHCPPacket& request,
                                        CDHCPPacket& reply, COptionPtr ciaddr, Known known) {
    // RFC 4388 section 6.4.2: the client's most recent active binding; a client without one
    // is unknown, and the answer carries only what the query named.
    const int64_t now = _now();
    const Binding* chosen = nullptr;
    for (const Binding& binding : bindings)
        if (binding.active(now) && (chosen == nullptr || binding.commitTime > chosen->commitTime))
            chosen = &binding;
    if (chosen == nullptr) {
        _setType(reply, DHCPLEASEUNKNOWN);
        return;
    }
    // The client's other active addresses (section 6.4.3).
    COptionPtr associated;
    for (const Binding& binding : bindings) {
        if (&binding == chosen || !binding.active(now))
            continue;
        if (!associated.isValid())
            associated = _addTop(reply.options(), DHO_ASSOCIATED_IP);
        CValueTypeInserter::push_back(binding.address, associated);
    }
    ciaddr->clearValues();
    CValueTypeInserter::push_back(chosen->address, ciaddr);
    _setType(reply, DHCPLEASEACTIVE);
    _report(*chosen, request, reply, known);
}

void CDHCP4LeaseQuery::_setType(CDHCPPacket& reply, uint8_t type) {
    reply.options()->erase(CTagPath(DHO_DHCP_MESSAGE_TYPE));
    CValueTypeInserter::push_back(type, _addTop(reply.options(), DHO_DHCP_MESSAGE_TYPE));
}

void CDHCP4LeaseQuery::_report(const Binding& binding, CDHCPPacket& request, CDHCPPacket& reply,
                               Known known) {
    const int64_t now = _now();
    CValueTypeInserter::push_back(CTimeT(_elapsedSince(binding.commitTime, now)),
                                  _addTop(reply.options(), DHO_CLIENT_LAST_TRANSACTION_TIME));
    std::vector<Packet> read;
    const bool wasRead = known.packets != nullptr && *known.id == binding.clientId;
    if (!wasRead && binding.asPrimary != Binding::Stored::None)
        read = _records->packetsByPrimaryId(binding.clientId);
    History history;
    for (const auto& stored : wasRead ? *known.packets : read) {
        auto packet = std::make_unique<CDHCP4Packet>(_context, "lq-resurrection");
        // The options a stored overload put in sname and file are copied as any other.
        const std::vector<unsigned char> unfolded =
            CDHCP4Packet::unfoldOverload(stored.raw.rawData(), stored.raw.size());
        try {
            if (!unfolded.empty())
                packet->unknownSetFromRaw(unfolded.data(), unfolded.size(),
                                          CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN)));
            else
                packet->unknownSetFromRaw(stored.raw.rawData(), stored.raw.size(),
                                          CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN)));
        } catch (CException& e) {
            _log(CException::Warning,
                 CMessage("Skipping the stored '%1' packet of client %2 in a lease-query "
                          "reply: %3 %4")
                     << stored.type << stored.primaryId.string() << e.message().text()
                     << e.reason().text());
            continue;
        }
        history[stored.type] = std::move(packet);
    }
    // RFC 4388 section 6.4.2: an active lease names its client, whatever the query asked.
    _setHardware(binding, history, reply);
    _buildReplyOptions(binding, now, request, history, reply);
}

void CDHCP4LeaseQuery::_setHardware(const Binding& binding, const History& history,
                                    CDHCPPacket& reply) {
    uint8_t htype = 0;
    CHexStore chaddr;
    for (auto type = std::rbegin(kMergeOrder); type != std::rend(kMergeOrder); ++type) {
        auto found = history.find(*type);
        if (found == history.end() || !namesHardware(*found->second))
            continue;
        htype = CValueTypeConverter::asUChar(
            findOrNull(found->second->options(), CTagPath(DHCP4_HTYPE)), 0);
        chaddr = CValueTypeConverter::asHexStore(
            findOrNull(found->second->options(), CTagPath(DHCP4_CHADDR)), 0);
        break;
    }
    // A client identifier of the hardware form: a hardware type (neither 0 nor the 255 of
    // RFC 4361) followed by the address.
    const CHexStore& id = binding.clientId;
    if (chaddr.isEmpty() && id.size() >= 2 && id.size() <= kChaddrSize + 1 &&
        id.rawData()[0] != 0 && id.rawData()[0] != 0xFF) {
        htype = id.rawData()[0];
        chaddr.set(id.rawData() + 1, id.size() - 1);
    }
    if (chaddr.isEmpty())
        return;
    for (uint32_t tag : {DHCP4_HTYPE, DHCP4_HLEN, DHCP4_CHADDR})
        reply.options()->erase(CTagPath(tag));
    CValueTypeInserter::push_back(htype, _addTop(reply.options(), DHCP4_HTYPE));
    CValueTypeInserter::push_back(static_cast<uint8_t>(chaddr.size()),
                                  _addTop(reply.options(), DHCP4_HLEN));
    CValueTypeInserter::push_back(chaddr, _addTop(reply.options(), DHCP4_CHADDR));
}

void CDHCP4LeaseQuery::_addTimer(const Binding& binding, int64_t now, uint32_t tag,
                                 const History& history, CDHCPPacket& reply, bool filtered) {
    if (!binding.active(now) || (filtered && !isAllowedOption(tag)) ||
        reply.options()->defined(CTagPath(tag)))
        return;
    CTimeT value(-1);
    if (tag == DHO_DHCP_LEASE_TIME) {
        value = leaseTime(binding, now);
    } else {
        // RFC 4388 section 6.4.2: the timer as given, less the time since it was given; a
        // timer that has run out is left out.
        auto grant = history.find("request/ack");
        const int64_t granted =
            grantedTimer(binding, tag, grant != history.end() ? grant->second.get() : nullptr);
        if (granted >= 0) {
            const int64_t left = granted - _elapsedSince(binding.commitTime, now);
            if (left <= 0)
                return;
            value = CTimeT(std::min<int64_t>(left, 0xFFFFFFFEll));
        }
    }
    CValueTypeInserter::push_back(value, _addTop(reply.options(), tag));
}

bool CDHCP4LeaseQuery::_addBindingOption(const Binding& binding, int64_t now, uint32_t tag,
                                         const History& history, CDHCPPacket& reply,
                                         bool filtered) {
    // The binding knows its times and its client; a stored grant tells the timers it gave.
    if (tag == DHO_DHCP_CLIENT_IDENTIFIER) {
        if (!binding.clientId.isEmpty() && (!filtered || isAllowedOption(tag)) &&
            !reply.options()->defined(CTagPath(tag)))
            CValueTypeInserter::push_back(binding.clientId, _addTop(reply.options(), tag));
        return true;
    }
    if (!isTimer(tag))
        return false;
    _addTimer(binding, now, tag, history, reply, filtered);
    return true;
}

void CDHCP4LeaseQuery::_buildReplyOptions(const Binding& binding, int64_t now, CDHCPPacket& request,
                                          const History& history, CDHCPPacket& reply) {
    COptionPtr requested = findOrNull(request.options(), CTagPath(DHO_DHCP_PARAMETER_REQUEST_LIST));
    // RFC 4388 section 6.4.2: every DHCPLEASEACTIVE carries the lease time left, whatever the
    // request list and the option filter.
    _addTimer(binding, now, DHO_DHCP_LEASE_TIME, history, reply, false);
    const bool fromHistory = requested.isValid()
                                 ? _addRequestedOptions(binding, now, requested, history, reply)
                                 : _addAckOptions(binding, now, history, reply);
    if (!fromHistory)
        _logSuboptimal();
}

bool CDHCP4LeaseQuery::_addRequestedOptions(const Binding& binding, int64_t now,
                                            const COptionPtr& requested, const History& history,
                                            CDHCPPacket& reply) {
    COptionFactory& factory = _factory();
    reply.options()->erase(CTagPath(DHO_DHCP_PARAMETER_REQUEST_LIST));
    // The merge store is made only when there is a stored packet to merge.
    COptionPtr merged;
    for (const char* type : kMergeOrder) {
        auto found = history.find(type);
        if (found == history.end())
            continue;
        if (!merged.isValid())
            merged = factory.createStore("lq-master-merge", "option ");
        COptionTransforms::destructive_merge(found->second->options(), merged);
    }
    const bool none = !merged.isValid() || merged->storage<COptionPtr>().empty();
    std::string missing;
    CValueTypeConverter codes(requested);
    for (uint32_t i = 0; i < requested->valueCount(); ++i) {
        const uint32_t code = codes.asUChar(i);
        if (_addBindingOption(binding, now, code, history, reply, true))
            continue;
        COptionPtr held;
        if (none)
            continue;
        if (!merged->find(CTagPath(code), held, COptionType::UNKNOWN, 0) || !held.isValid()) {
            missing += (missing.empty() ? "" : ",") + CTagPath(code).string();
            continue;
        }
        if (reply.options()->defined(CTagPath(code)) || !isAllowedOption(code))
            continue;
        // A deep copy: the history's packets go before the reply is written.
        reply.options()->append(held->clone(_context, nullptr), CTagPath());
    }
    reply.options()->erase(CTagPath(DHCP4_YIADDR));
    if (!none && !missing.empty())
        _log(CException::Debug,
             CMessage("The server's response to this lease-query is incomplete. No "
                      "historical information for the following options: %1.")
                 << missing);
    return !none;
}

bool CDHCP4LeaseQuery::_addAckOptions(const Binding& binding, int64_t now, const History& history,
                                      CDHCPPacket& reply) {
    for (uint32_t tag : kTimers)
        _addBindingOption(binding, now, tag, history, reply, false);
    auto ack = history.find("request/ack");
    if (ack == history.end()) {
        // The binding names its client all the same.
        _addBindingOption(binding, now, DHO_DHCP_CLIENT_IDENTIFIER, history, reply, false);
        return false;
    }
    // Every option of the stored acknowledgement that the reply lacks, header fields included:
    // the option filter applies to a request list alone. Its timers are those of the
    // original grant.
    for (const COptionPtr& option : ack->second->options()->storage<COptionPtr>()) {
        const uint32_t tag = option->attributes().tag();
        if (isTimer(tag) || reply.options()->defined(CTagPath(tag)))
            continue;
        reply.options()->append(option->clone(_context, nullptr), CTagPath());
    }
    // A stored acknowledgement without the client identifier: the binding's.
    _addBindingOption(binding, now, DHO_DHCP_CLIENT_IDENTIFIER, history, reply, false);
    reply.options()->erase(CTagPath(DHCP4_YIADDR));
    return true;
}

} // namespace qel
