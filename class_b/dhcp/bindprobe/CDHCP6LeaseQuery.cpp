// class_b/dhcp/bindprobe/CDHCP6LeaseQuery.cpp
#include "class_b/dhcp/bindprobe/CDHCP6LeaseQuery.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/OptionFind.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

// The lease-query option's fields: 1 the query type, 2 the link address, 3 the query options.
constexpr uint32_t kQueryTypeField = 1;
constexpr uint32_t kLinkAddressField = 2;
constexpr uint32_t kQueryOptionsField = 3;
// The address field of an IA address option.
constexpr uint32_t kIAAddressField = 1;

// A field of the lease-query option that the query cannot do without: its absence fails the
// query. The paths are made once.
COptionPtr required(const COptionPtr& container, uint32_t field) {
    static const CTagPath kType = CTagPath(D6O_LQ_QUERY) + kQueryTypeField;
    static const CTagPath kLink = CTagPath(D6O_LQ_QUERY) + kLinkAddressField;
    const CTagPath& path = field == kQueryTypeField ? kType : kLink;
    COptionPtr found = findOrNull(container, path);
    if (!found.isValid() || found->valueCount() == 0)
        QEL_THROW_STATIC(CException, "CDHCP6LeaseQuery::handleQuery6",
                         CMessage("Cannot read lease-query option %1.") << path.string(),
                         CMessage("Option is missing."));
    return found;
}

} // namespace

int32_t CDHCP6LeaseQuery::_handle6(const CDHCPQueryContext& query, CDHCPPacket& request,
                                   CDHCPPacket& reply) {
    const CIPAddress& source = query.sourceAddress();
    COptionPtr options = request.options();
    reply.options()->erase(CTagPath(DHCP6_MSG_TYPE));
    CValueTypeInserter::push_back(DHCPV6_LEASEQUERY_REPLY,
                                  _addTop(reply.options(), DHCP6_MSG_TYPE));

    COptionPtr serverId = findOrNull(options, CTagPath(D6O_SERVERID));
    if (serverId.isValid()) {
        const CHexStore named = CValueTypeConverter::asHexStore(serverId, 0);
        if (named != query.serverDuid()) {
            _logRefusal(CException::Warning, source,
                        CMessage("Dropping lease-query from host '%1'. Query is explicitly for "
                                 "server '%2'.")
                            << source.string() << named.string());
            return kDrop6;
        }
    }
    COptionPtr clientId = findOrNull(options, CTagPath(D6O_CLIENTID));
    // RFC 5007 section 4.3.3: every reply names the requestor.
    if (clientId.isValid())
        reply.options()->append(_factory().duplicate(clientId),
                                CTagPath());
    if (!isAllowedSource(query.sourceAddress())) {
        _logRefusal(CException::Audit, source,
                    CMessage("Unauthorized lease-query from host '%1'. The host is not "
                             "authorized to query this server.")
                        << source.string());
        _setStatus(STATUS_NotAllowed, "Access denied.", reply.options());
        return kSend6;
    }
    if (!clientId.isValid()) {
        return _malformed(source,
                          "Malformed lease-query from host '%1'. Packet "
                          "doesn't contain a 'client-id' option.",
                          "Malformed query - missing 'client-id' option.", reply);
    }
    COptionPtr leaseQuery = findOrNull(options, CTagPath(D6O_LQ_QUERY));
    if (!leaseQuery.isValid()) {
        return _malformed(source,
                          "Malformed lease-query from host '%1'. Packet "
                          "doesn't contain a 'lease-query' option.",
                          "Malformed query - missing 'lease-query' option.", reply);
    }
    const uint8_t type = CValueTypeConverter::asUChar(required(options, kQueryTypeField), 0);
    const CIPAddress link = CValueTypeConverter::asIPAddress(required(options, kLinkAddressField), 0);
    if (type == LQ6QT_BY_ADDRESS)
        return _queryByAddress(source, leaseQuery, reply);
    if (type == LQ6QT_BY_CLIENTID)
        return _queryByClientId(source, link, leaseQuery, reply);
    _setStatus(STATUS_UnknownQueryType, "Unknown query type.", reply.options());
    return kSend6;
}

int32_t CDHCP6LeaseQuery::_malformed(const CIPAddress& source, const char* logText,
                                     const char* status, CDHCPPacket& reply) {
    _logRefusal(CException::Warning, source, CMessage(logText) << source.string());
    _setStatus(STATUS_MalformedQuery, status, reply.options());
    return kSend6;
}

void CDHCP6LeaseQuery::_setStatus(uint16_t code, const char* text, COptionPtr container) {
    COptionPtr status = _addTop(container, D6O_STATUS_CODE);
    CValueTypeInserter::push_back(code, _addChild(status, 1));
    CValueTypeInserter::push_back(std::string(text), _addChild(status, 2));
}

int32_t CDHCP6LeaseQuery::_queryByAddress(const CIPAddress& source, COptionPtr leaseQuery,
                                          CDHCPPacket& reply) {
    COptionPtr queryOptions = findOrNull(leaseQuery, CTagPath(kQueryOptionsField));
    if (!queryOptions.isValid() || queryOptions->valueCount() == 0) {
        return _malformed(source,
                          "Malformed lease-query by address from host '%1'. "
                          "Packet doesn't contain a lease-query options.",
                          "Malformed query - missing lease-query options.", reply);
    }
    COptionPtr address = findOrNull(queryOptions, CTagPath(D6O_IAADDR) + kIAAddressField);
    if (!address.isValid() || address->valueCount() == 0) {
        return _malformed(source,
                          "Malformed lease-query by address from host '%1'. "
                          "Packet doesn't contain an 'iaaddr' option.",
                          "Malformed query - missing 'iaaddr' option.", reply);
    }
    const CIPAddress queried = CValueTypeConverter::asIPAddress(address, 0);
    // The lists of an answer keep their storage for the thread's next answer; they are emptied
    // however the answer ends, so that none holds a binding past it.
    thread_local std::vector<Binding> bindings, ofClients, onLink;
    struct Empty {
        ~Empty() {
            bindings.clear();
            ofClients.clear();
            onLink.clear();
        }
    } empty;
    const bool told = _records->bindings6ByAddressWithClients(queried, bindings, ofClients);
    const bool anyHeld = !bindings.empty();
    _keepActive(bindings);
    if (bindings.empty())
        return _noBinding(anyHeld || _records->servesLink(queried), reply);
    // RFC 5007 section 4.1.2.2: every address and prefix the client holds on that link.
    const Binding& found = bindings.front();
    if (!told)
        ofClients = _records->bindings6ByDuid(found.clientId, CIPAddress("::"));
    _keepActive(ofClients);
    onLink.reserve(ofClients.size() + 1);
    for (Binding& each : ofClients)
        if (each.clientId == found.clientId && each.relay == found.relay)
            onLink.push_back(std::move(each));
    if (std::none_of(onLink.begin(), onLink.end(), [&](const Binding& b) {
            return b.address == found.address && b.prefixLen == found.prefixLen;
        }))
        onLink.insert(onLink.begin(), found);
    _buildClientData(onLink, reply);
    return kSend6;
}

int32_t CDHCP6LeaseQuery::_queryByClientId(const CIPAddress& source, const CIPAddress& link,
                                           COptionPtr leaseQuery, CDHCPPacket& reply) {
    // The queried client's DUID travels inside the query's own options; the top-level
    // client id names the requestor.
    COptionPtr duid = findOrNull(leaseQuery, CTagPath(kQueryOptionsField) + D6O_CLIENTID);
    if (!duid.isValid() || duid->valueCount() == 0) {
        return _malformed(source,
                          "Malformed lease-query by client-id from host '%1'. "
                          "Packet doesn't contain a 'client-id' option.",
                          "Malformed query - missing 'client-id' option.", reply);
    }
    auto bindings = _records->bindings6ByDuid(CValueTypeConverter::asHexStore(duid, 0), link);
    const bool anyHeld = !bindings.empty();
    _keepActive(bindings);
    // A link that holds bindings, expired ones too, is served.
    if (bindings.empty())
        return _noBinding(link.isZero() || anyHeld || _records->servesLink(link), reply);
    // A client bound on several links and a query that names none: the links, each once
    // (RFC 5007 section 4.1.2.5); otherwise the client data of its bindings.
    // A client on the server's own link has no relay: the unspecified address.
    const auto linkOf = [](const Binding& binding) {
        return binding.relay.isSet() ? binding.relay : CIPAddress("::");
    };
    // The usual client is on one link: the list is made only for a client on more.
    const CIPAddress first = linkOf(bindings.front());
    const bool several =
        link.isZero() && std::any_of(bindings.begin() + 1, bindings.end(),
                                     [&](const Binding& b) { return !(linkOf(b) == first); });
    std::vector<CIPAddress> links;
    if (several)
        for (const auto& binding : bindings) {
            const CIPAddress each = linkOf(binding);
            if (std::find(links.begin(), links.end(), each) == links.end())
                links.push_back(each);
        }
    if (links.size() > 1) {
        COptionPtr clientLink = _addTop(reply.options(), D6O_LQ_CLIENT_LINK);
        for (const CIPAddress& each : links)
            CValueTypeInserter::push_back(each, clientLink);
        return kSend6;
    }
    _buildClientData(bindings, reply);
    return kSend6;
}

void CDHCP6LeaseQuery::_keepActive(std::vector<Binding>& bindings) {
    const int64_t now = _now();
    bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                  [now](const Binding& b) { return !b.active(now); }),
                   bindings.end());
}

int32_t CDHCP6LeaseQuery::_noBinding(bool served, CDHCPPacket& reply) {
    // RFC 5007 section 4.3.3: NotConfigured for a link this server does not serve; a served
    // link without an active binding is a success without client data.
    if (served)
        _setStatus(STATUS_Success, "No active binding.", reply.options());
    else
        _setStatus(STATUS_NotConfigured, "No data available.", reply.options());
    return kSend6;
}

void CDHCP6LeaseQuery::_buildClientData(const std::vector<CILeaseQueryRecords::Binding>& bindings,
                                        CDHCPPacket& reply) {
    const int64_t now = _now();
    COptionPtr data = _addTop(reply.options(), D6O_CLIENT_DATA);
    int64_t latest = bindings.front().commitTime;
    // The preferred lifetime each pool grants, read once per answer; a delegated prefix's pool
    // is a network pool. An answer names few pools: a list searched in turn.
    using PoolKey = std::pair<bool, int32_t>;
    thread_local std::vector<std::pair<PoolKey, int64_t>> granted;
    granted.clear();
    for (const auto& binding : bindings) {
        latest = std::max(latest, binding.commitTime);
        const PoolKey poolKey{binding.prefix(), binding.poolOid};
        auto pool = std::find_if(granted.begin(), granted.end(),
                                 [&](const auto& each) { return each.first == poolKey; });
        if (pool == granted.end())
            pool = granted.emplace(granted.end(), poolKey,
                                   binding.poolPreferred != Binding::kUnread
                                       ? binding.poolPreferred
                                       : _records->preferredLifetime(binding.poolOid,
                                                                     binding.prefix()));
        CTimeT preferred(0), valid(0);
        if (binding.infinite()) {
            valid = CTimeT(-1);
            preferred = pool->second < 0 || pool->second == 0xFFFFFFFFll
                            ? CTimeT(-1)
                            : CTimeT(std::max<int64_t>(
                                  pool->second - _elapsedSince(binding.commitTime, now), 0));
        } else if (binding.remaining(now) > 0) {
            const int64_t t = std::min<int64_t>(binding.remaining(now), 0xFFFFFFFEll);
            valid = CTimeT(t);
            // As granted less the time since, never above the valid lifetime; a binding of no
            // known pool keeps half the valid lifetime left.
            int64_t p = t / 2;
            if (pool->second == 0xFFFFFFFFll)
                p = t;
            else if (pool->second >= 0)
                p = std::clamp<int64_t>(pool->second - _elapsedSince(binding.commitTime, now), 0,
                                        t);
            preferred = CTimeT(p);
        }
        if (binding.prefix()) {
            // RFC 8415 section 21.22: lifetimes, prefix length, prefix.
            COptionPtr prefix = _addChild(data, D6O_IAPREFIX);
            CValueTypeInserter::push_back(preferred, _addChild(prefix, 1));
            CValueTypeInserter::push_back(valid, _addChild(prefix, 2));
            const int32_t length = binding.prefixLen >= 0 ? binding.prefixLen : 128;
            CValueTypeInserter::push_back(static_cast<uint8_t>(length), _addChild(prefix, 3));
            CValueTypeInserter::push_back(binding.address, _addChild(prefix, 4));
            continue;
        }
        COptionPtr address = _addChild(data, D6O_IAADDR);
        CValueTypeInserter::push_back(binding.address, _addChild(address, 1));
        CValueTypeInserter::push_back(preferred, _addChild(address, 2));
        CValueTypeInserter::push_back(valid, _addChild(address, 3));
    }
    CValueTypeInserter::push_back(bindings.front().clientId, _addChild(data, D6O_CLIENTID));
    CValueTypeInserter::push_back(CTimeT(_elapsedSince(latest, now)),
                                  _addChild(data, D6O_CLT_TIME));
}

} // namespace qel
