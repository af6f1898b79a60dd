// class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.cpp
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"

#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"

#include <memory>

namespace qel {

namespace {

// Read mode of the selections, and how many bindings one client may hold on all links.
constexpr int32_t kMode = kPrstDBMode;
constexpr int32_t kBatch = 1000;
// How many pools one selection reads; a server with more counts every address as its own.
constexpr int32_t kPools = 10000;
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
// A client's DHCPv6 bindings by DUID alone, over every IA type and IAID.
const std::string kByDuid = "binding6.dom_duid";
const std::string kByDuidOnLink = "binding6.dom_duid_relay";
// The stored packets whose secondary or primary id is the argument, in key order.
const std::string kPacketsByEitherId = "packet.secondaryid_primaryid";

// Members of domain 0 that may read every table.
const CUserAccessToken& readAll() {
    static const CUserAccessToken token(CDomainID::administrators(), "*",
                                        CAccessRights(CAccessRights::Read));
    return token;
}

void convert(CIPrstBinding::ObjectListPtr list, std::vector<CILeaseQueryRecords::Binding>& out) {
    if (!list)
        return;
    for (CIPrstBinding* raw : *list) {
        std::unique_ptr<CIPrstBinding> record(raw);
        CILeaseQueryRecords::Binding b;
        b.address = record->ipAddress();
        b.relay = record->relay();
        b.commitTime = record->leaseCommit().value();
        const uint32_t duration = record->leaseDuration();
        b.duration = duration == kInfinite ? -1 : static_cast<int64_t>(duration);
        const CBindingIdentifier& id = record->identifier();
        b.clientId = id.hexStore();
        if (const auto* id6 = dynamic_cast<const CBinding6Identifier*>(&id)) {
            b.iaType = id6->iaType().value();
            b.iaid = id6->iaid();
        }
        if (const auto* network = dynamic_cast<const CPrstNetworkBinding*>(record.get()))
            b.prefixLen =
                network->prefixLen() > 128 ? 128 : static_cast<int32_t>(network->prefixLen());
        out.push_back(b);
    }
}

std::vector<CILeaseQueryRecords::Binding> convert(CIPrstBinding::ObjectListPtr list) {
    std::vector<CILeaseQueryRecords::Binding> out;
    convert(std::move(list), out);
    return out;
}

// The bindings of one DHCPv6 binding class by DUID, on one link or on all.
void selectByDuid(CIPrstBinding* prototype, const CHexStore& duid, const CIPAddress& link,
                  std::vector<CILeaseQueryRecords::Binding>& out) {
    CStringMap args(false);
    const bool anyLink = link.isZero();
    if (!anyLink)
        args.set("RELAY", link.fat_string());
    args.set("CLIENT_ID", duid.string());
    CLeaseRecordText::domainFilter(readAll(), prototype->id().simpleID().prototype(), args);
    convert(prototype->fastSelect(anyLink ? kByDuid : kByDuidOnLink, args, kMode, kBatch), out);
}

std::vector<CILeaseQueryRecords::Packet> convertPackets(CPrstPkt::ObjectListPtr list) {
    std::vector<CILeaseQueryRecords::Packet> out;
    if (!list)
        return out;
    for (CPrstPkt* raw : *list) {
        std::unique_ptr<CPrstPkt> record(raw);
        out.push_back({record->pktType(), record->pkt(), record->primaryID()});
    }
    return out;
}

} // namespace

CPrstLeaseQueryRecords::CPrstLeaseQueryRecords(CDHCPContext* context)
    : _dhcp(dynamic_cast<CPrstDHCPContext*>(context)), _family(context->protocolFamily().value()) {}

CIPrstBinding* CPrstLeaseQueryRecords::_prototype() {
    if (_dhcp == nullptr)
        return nullptr;
    CPrstDBSession* session = _dhcp->session();
    if (session == nullptr || session->abstractFactory() == nullptr)
        QEL_THROW(CException, "CPrstLeaseQueryRecords::_prototype",
                  CMessage("Cannot select lease bindings."),
                  CMessage("The thread has no database session."));
    CIPrstBinding* found =
        _family == 6 ? static_cast<CIPrstBinding*>(
                           CPrstPrototypeFinder<CPrstAddressBinding6, CPrstAbstractFactory>(
                               session->abstractFactory())
                               .prototype())
                     : static_cast<CIPrstBinding*>(
                           CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                               session->abstractFactory())
                               .prototype());
    if (found == nullptr)
        QEL_THROW(CException, "CPrstLeaseQueryRecords::_prototype",
                  CMessage("Cannot select lease bindings."),
                  CMessage("The session does not hold the address bindings."));
    return found;
}

CIPrstBinding* CPrstLeaseQueryRecords::_prefixes() {
    if (_family != 6 || _prototype() == nullptr)
        return nullptr;
    return CPrstPrototypeFinder<CPrstNetworkBinding6, CPrstAbstractFactory>(
               _dhcp->session()->abstractFactory())
        .prototype();
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindingsByAddress(const CIPAddress& address) {
    CIPrstBinding* prototype = _prototype();
    if (prototype == nullptr)
        return {};
    std::vector<Binding> out = convert(prototype->fastSelectRec(address, kMode, kBatch));
    if (!out.empty())
        return out;
    if (CIPrstBinding* prefixes = _prefixes())
        convert(prefixes->fastSelectRec(address, kMode, kBatch), out);
    return out;
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings4ByClientId(const CHexStore& clientId) {
    CIPrstBinding* prototype = _prototype();
    if (prototype == nullptr)
        return {};
    return convert(
        prototype->fastSelectRec(CBinding4Identifier(clientId), readAll(), kMode, kBatch));
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) {
    CIPrstBinding* prototype = _prototype();
    if (prototype == nullptr)
        return {};
    std::vector<Binding> out;
    selectByDuid(prototype, duid, link, out);
    if (CIPrstBinding* prefixes = _prefixes())
        selectByDuid(prefixes, duid, link, out);
    return out;
}

bool CPrstLeaseQueryRecords::inPool(const CIPAddress& address) {
    if (_dhcp == nullptr)
        return true;
    CPrstDBSession* session = _prototype() != nullptr ? _dhcp->session() : nullptr;
    CIPrstPool* pools = _family == 6
                            ? static_cast<CIPrstPool*>(
                                  CPrstPrototypeFinder<CPrstAddressPool6, CPrstAbstractFactory>(
                                      session->abstractFactory())
                                      .prototype())
                            : static_cast<CIPrstPool*>(
                                  CPrstPrototypeFinder<CPrstAddressPool4, CPrstAbstractFactory>(
                                      session->abstractFactory())
                                      .prototype());
    // A session without pool records cannot tell: the address counts as this server's.
    if (pools == nullptr)
        return true;
    auto list = pools->selectAll(readAll(), kMode, kPools);
    bool found = list && list->size() >= static_cast<size_t>(kPools);
    if (list)
        for (CIPrstPool* raw : *list) {
            std::unique_ptr<CIPrstPool> pool(raw);
            found = found || pool->addressRange().contains(address);
        }
    return found;
}

std::vector<CILeaseQueryRecords::Packet>
CPrstLeaseQueryRecords::packetsByPrimaryId(const CHexStore& id) {
    CPrstPkt* prototype = _packets();
    if (prototype == nullptr)
        return {};
    return convertPackets(prototype->selectByPrimaryID(id, kMode, kBatch));
}

std::vector<CILeaseQueryRecords::Packet>
CPrstLeaseQueryRecords::packetsBySecondaryId(const CHexStore& id) {
    CPrstPkt* prototype = _packets();
    if (prototype == nullptr)
        return {};
    return convertPackets(prototype->selectBySecondaryID(id, kMode, kBatch));
}

void CPrstLeaseQueryRecords::packetsBySecondaryAndPrimaryId(const CHexStore& id,
                                                            std::vector<Packet>& bySecondary,
                                                            std::vector<Packet>& byPrimary) {
    bySecondary.clear();
    byPrimary.clear();
    CPrstPkt* prototype = _packets();
    if (prototype == nullptr)
        return;
    const std::string text = id.string();
    CStringMap args(false);
    args.set("SECONDARY_ID", text);
    args.set("PRIMARY_ID", text);
    // Each look-up alone returns its first batch; the joint one reads on until both are full,
    // or until the secondary id's is: the rows left would then be read only for the primary
    // id's, which its own look-up finds without the other id's rows (a server keeps a packet
    // for each client id seen behind one hardware address, as many as its clients send).
    const size_t limit = static_cast<size_t>(kBatch);
    bool primaryCut = false;
    for (CPrstPkt::ObjectListPtr list = _packetBatch(*prototype, &args); list && !list->empty();
         list = _packetBatch(*prototype, nullptr)) {
        bool full = false;
        for (CPrstPkt* raw : *list) {
            std::unique_ptr<CPrstPkt> record(raw);
            if (full)
                continue;
            if (bySecondary.size() < limit && record->secondaryID().string() == text)
                bySecondary.push_back({record->pktType(), record->pkt(), record->primaryID()});
            if (byPrimary.size() < limit && record->primaryID().string() == text)
                byPrimary.push_back({record->pktType(), record->pkt(), record->primaryID()});
            full = bySecondary.size() >= limit && byPrimary.size() >= limit;
        }
        if (full || list->size() < limit)
            break;
        if (bySecondary.size() >= limit) {
            primaryCut = true;
            break;
        }
    }
    if (primaryCut)
        byPrimary = packetsByPrimaryId(id);
}

CPrstPkt::ObjectListPtr CPrstLeaseQueryRecords::_packetBatch(CPrstPkt& prototype,
                                                             const CStringMap* first) {
    return first != nullptr ? prototype.fastSelect(kPacketsByEitherId, *first, kMode, kBatch)
                            : prototype.fastSelectNext(kBatch);
}

CPrstPkt* CPrstLeaseQueryRecords::_packets() {
    if (_prototype() == nullptr)
        return nullptr;
    return CPrstPrototypeFinder<CPrstPkt, CPrstAbstractFactory>(_dhcp->session()->abstractFactory())
        .prototype();
}

} // namespace qel
