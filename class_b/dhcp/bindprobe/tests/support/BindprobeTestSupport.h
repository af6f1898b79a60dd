// class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h
#pragma once
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/dhcp_base/CIBindprobe.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/OptionFind.h"
#include "class_b/dhcp/dhcp_base/tests/support/DHCPTestSupport.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

/// A DHCP context that only knows its family.
class FamilyOnlyContext : public CDHCPContext {
public:
    // Keeps the family as a plain integer; both family getters below wrap that same number afresh
    // on each call, so they cannot disagree.
    FamilyOnlyContext(CMasterController* controller, int32_t family)
        : CDHCPContext(controller, "family-only"), _family(family) {}
    CProtocolFamily family() const override { return CProtocolFamily(_family); }
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(_family); }
    // Null on purpose of being family-only: code exercised with this context must not need a
    // provider.
    CIDHCPFamilyProvider* familyProvider() const override { return nullptr; }

private:
    int32_t _family;
};

// Wall-clock seconds, fraction dropped. Two calls in one test can differ by a second or more, so
// compare remaining times with some slack.
inline int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Records kept in memory, in insertion order, as the statements would return them.
class MemoryRecords : public CILeaseQueryRecords {
public:
    /// A binding committed `ago` seconds back with `left` seconds remaining (-1: infinite).
    Binding& add(const std::string& address, const std::string& clientId, int64_t left,
                 int64_t ago = 10, const std::string& relay = "::") {
        Binding b;
        b.address = CIPAddress(address);
        b.relay = CIPAddress(relay);
        // Commit time and duration are set together so that their sum is now + left. With left
        // 3600 and ago 10, the lease was committed 10 seconds back for 3610 seconds, which leaves
        // 3600. A left of 0 gives a lease ending this very second, and any negative left is stored
        // as -1.
        b.commitTime = nowSeconds() - ago;
        b.duration = left < 0 ? -1 : ago + left;
        b.clientId = CHexStore(clientId);
        bindings.push_back(b);
        // The reference lets a test adjust further fields in place. It points into the vector, so
        // finish with it before the next add, which may move the elements.
        return bindings.back();
    }
    Binding& add4(const std::string& address, const std::string& clientId, int64_t left,
                  int64_t ago = 10) {
        // Swaps the default relay "::" for the IPv4 zero address, so that the address and the
        // relay of a v4 binding are of one family.
        return add(address, clientId, left, ago, "0.0.0.0");
    }
    void packet(const std::string& type, const std::vector<uint8_t>& raw,
                const std::string& primary, const std::string& secondary) {
        // The secondary id sits beside the packet in the pair, not in it, so a caller of the
        // look-ups gets back only the type, bytes and primary id.
        packets.push_back({{type, CHexStore(raw.data(), raw.size(), "-"), CHexStore(primary)},
                           CHexStore(secondary)});
    }

    std::vector<Binding> bindingsByAddress(const CIPAddress& address) override {
        // Returns copies of every match, in insertion order. Several bindings of one address all
        // come back, and no match gives an empty vector.
        std::vector<Binding> out;
        for (const auto& b : bindings)
            if (b.address == address)
                out.push_back(b);
        return out;
    }
    std::vector<Binding> bindings4ByClientId(const CHexStore& id) override {
        // A v4 look-up has no link to narrow by; it goes through _byId, where a zero link accepts
        // every relay.
        return _byId(id, CIPAddress(4));
    }
    std::vector<Binding> bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) override {
        return _byId(duid, link);
    }
    bool inPool(const CIPAddress& address) override {
        for (const auto& p : pools)
            if (p.first <= address && address <= p.second)
                return true;
        return false;
    }
    std::vector<Packet> packetsByPrimaryId(const CHexStore& id) override {
        // Counted before the search, so a look-up that finds nothing still counts. The ids are
        // then compared by their text form.
        ++primaryLookUps;
        std::vector<Packet> out;
        for (const auto& p : packets)
            if (p.first.primaryId.string() == id.string())
                out.push_back(p.first);
        return out;
    }
    std::vector<Packet> packetsBySecondaryId(const CHexStore& id) override {
        ++secondaryLookUps;
        std::vector<Packet> out;
        for (const auto& p : packets)
            if (p.second.string() == id.string())
                out.push_back(p.first);
        return out;
    }

    std::vector<Binding> bindings;
    // Filled by packet(); both packet look-ups scan this one list.
    std::vector<std::pair<Packet, CHexStore>> packets; // with the secondary id
    std::vector<std::pair<CIPAddress, CIPAddress>> pools;
    /// How many times packets were looked for by primary and by secondary id.
    int primaryLookUps = 0;
    int secondaryLookUps = 0;

private:
    std::vector<Binding> _byId(const CHexStore& id, const CIPAddress& link) {
        // A zero link means any relay; otherwise the relay must equal the link exactly, in
        // addition to the client id matching.
        const bool any = link.isZero();
        std::vector<Binding> out;
        for (const auto& b : bindings)
            if (b.clientId.string() == id.string() && (any || b.relay == link))
                out.push_back(b);
        return out;
    }
};

/// The shipped option definitions of the family, read into a test context (anything with
/// define(record)).
template <class CONTEXT>
void defineShipped(CONTEXT& context, int family) {
    // The directory comes from a macro that must be a string literal given at build time; family 4
    // reads options4.specfile. If the file cannot be opened the loop reads nothing and the context
    // gets no definitions, with no error raised here.
    std::ifstream in(std::string(QEL_DHCP_SPEC_DIR) + "/options" + std::to_string(family) +
                     ".specfile");
    std::string line, record;
    // Hands over the gathered lines as one record, but only if they hold a tagpath. The text is
    // cleared either way, so a header block or repeated blank lines leave nothing behind for the
    // next record.
    auto flush = [&] {
        if (record.find("tagpath=") != std::string::npos)
            context.define(record);
        record.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
            continue;
        }
        // rfind with position 0 tests only the start of the line, so a spec_name= further along
        // does not drop it.
        if (line[0] != '#' && line.rfind("spec_name=", 0) != 0)
            record += line + "\n";
    }
    // The last record may end at the end of the file with no blank line after it, and would be
    // lost without this call.
    flush();
}

/// What a handler answered and the reply it built.
struct Answer {
    int32_t disposition = -1;
    bool sent = false;
    // Owned here, which makes an Answer movable but not copyable. The look-ups below dereference
    // it, so they need an Answer from ask4 or ask6.
    std::unique_ptr<CDHCPPacket> reply;

    COptionPtr find(const std::string& path) const {
        return findOrNull(reply->options(), CTagPath(path));
    }
    bool has(const std::string& path) const { return find(path).isValid(); }
    uint32_t number(const std::string& path, uint32_t index = 0) const {
        // Does not check that the option is there; ask has() first where it may be absent. The
        // value is cut to 32 bits.
        return static_cast<uint32_t>(CValueTypeConverter::asULongLong(find(path), index));
    }
    std::string address(const std::string& path, uint32_t index = 0) const {
        COptionPtr o = find(path);
        // A missing option and an index past the last value both give an empty string: with two
        // values, index 2 yields "".
        return o.isValid() && o->valueCount() > index
                   ? CValueTypeConverter::asIPAddress(o, index).string()
                   : std::string();
    }
    std::string text(const std::string& path) const {
        return CValueTypeConverter::asString(find(path), 0);
    }
    uint32_t count(const std::string& path) const {
        return reply->options()->instanceCount(CTagPath(path));
    }
};

/// A controller, a context with the shipped definitions and records in memory.
class LeaseQueryBed {
public:
    // Members are built in declaration order, so the controller exists before the context that
    // takes its address. The definitions must be loaded before any packet is built, since put and
    // child create options from them.
    explicit LeaseQueryBed(int family)
        : family(family), context(family, &controller), records(std::make_shared<MemoryRecords>()) {
        defineShipped(context, family);
    }

    /// A DHCPv4 lease query with giaddr and ciaddr, options added by the caller.
    std::unique_ptr<CDHCP4Packet> query4(const std::string& ciaddr,
                                         const std::string& giaddr = "192.0.2.1") {
        auto packet = std::make_unique<CDHCP4Packet>(&context, "query");
        put(*packet, DHCP4_OP, static_cast<uint8_t>(1));
        put(*packet, 53, static_cast<uint8_t>(10));
        // An empty giaddr leaves the field out altogether, while ciaddr is always written.
        if (!giaddr.empty())
            put(*packet, DHCP4_GIADDR, CIPAddress(giaddr));
        put(*packet, DHCP4_CIADDR, CIPAddress(ciaddr));
        return packet;
    }
    std::unique_ptr<CDHCP4Packet> byAddress(const std::string& address) { return query4(address); }
    template <class T>
    void put(CDHCPPacket& packet, int32_t tag, T value) {
        // The type of the value selects how it is inserted, which is why callers cast literals to
        // the width they want. The option is appended at the top level of the packet.
        COptionPtr option = context.create(static_cast<uint32_t>(tag));
        CValueTypeInserter::push_back(value, option);
        packet.options()->append(option, CTagPath());
    }
    void requestList(CDHCPPacket& packet, std::initializer_list<uint8_t> codes) {
        // All codes go into a single option 55 as successive values; calling put once per code
        // would append a separate option each time.
        COptionPtr option = context.create(55);
        for (uint8_t code : codes)
            CValueTypeInserter::push_back(code, option);
        packet.options()->append(option, CTagPath());
    }

    Answer ask4(CIBindprobe& handler, const std::string& source,
                const std::unique_ptr<CDHCP4Packet>& query) {
        CDHCPQueryContext q{CProtocolFamily(4)};
        q.setSource(CIPAddress(source));
        Answer a;
        a.reply = std::make_unique<CDHCP4Packet>(&context, "reply");
        a.disposition = handler.handleQuery4(q, *query, *a.reply);
        // Sent is true for kSend4 alone; any other disposition leaves it false, though the reply
        // can still be inspected.
        a.sent = a.disposition == CIBindprobe::kSend4;
        return a;
    }
    /// A DHCPv6 lease query; an empty text leaves its part out (type 0: no OPTION_LQ_QUERY).
    struct Query6 {
        int type = 1;
        std::string link = "::";
        std::string address; // the IA address of a query by address
        std::string duid;    // the client id inside the query options
        std::string requestor = "00-03-00-01-00-00-5E-00-53-01";
        std::string serverId;
        // When false the whole container is left out, and address and duid are ignored even if
        // set.
        bool queryOptions = true;
        bool typeField = true; // the lease-query option's query type and link address
        bool linkField = true;
    };
    std::unique_ptr<CDHCP6Packet> query6(const Query6& q) {
        auto packet = std::make_unique<CDHCP6Packet>(&context, "query");
        put(*packet, DHCP6_MSG_TYPE, static_cast<uint8_t>(14));
        put(*packet, DHCP6_TRANSACTION_ID, static_cast<uint32_t>(0x123456));
        if (!q.requestor.empty())
            put(*packet, 1, CHexStore(q.requestor));
        if (!q.serverId.empty())
            put(*packet, 2, CHexStore(q.serverId));
        // Type 0 stops here, with the message type, transaction id and any client and server ids
        // already in place.
        if (q.type == 0)
            return packet;
        COptionPtr lq = context.create(44);
        if (q.typeField)
            child(lq, 1, static_cast<uint8_t>(q.type));
        if (q.linkField)
            child(lq, 2, CIPAddress(q.link));
        if (q.queryOptions) {
            // Added even when address and duid are both empty, so a test can tell empty query
            // options from absent ones.
            COptionPtr options = context.create(3, lq.get());
            lq->append(options, CTagPath());
            if (!q.address.empty()) {
                COptionPtr ia = context.create(5, options.get());
                options->append(ia, CTagPath());
                child(ia, 1, CIPAddress(q.address));
                child(ia, 2, CTimeT(0));
                child(ia, 3, CTimeT(0));
            }
            if (!q.duid.empty())
                child(options, 1, CHexStore(q.duid));
        }
        packet->options()->append(lq, CTagPath());
        return packet;
    }
    template <class T>
    void child(COptionPtr parent, uint32_t tag, T value) {
        // The tag is resolved under the parent, not at the top level. In query6 tag 1 is the
        // requestor in the packet, the query type in option 44, the address in the IA address and
        // the client id in the query options.
        COptionPtr option = context.create(tag, parent.get());
        CValueTypeInserter::push_back(value, option);
        parent->append(option, CTagPath());
    }
    Answer ask6(CIBindprobe& handler, const std::string& source, const Query6& spec,
                const std::string& serverDuid = "00-03-00-01-02-00-00-00-00-01") {
        std::unique_ptr<CDHCP6Packet> built = query6(spec);
        CDHCP6Packet& query = *built;
        CDHCPQueryContext q{CProtocolFamily(6)};
        q.setSource(CIPAddress(source));
        // The server's own id, independent of the serverId in the query; give both the same text
        // for a query that names this server, or different ones for a query that names another.
        q.serverDuid() = CHexStore(serverDuid);
        Answer a;
        a.reply = std::make_unique<CDHCP6Packet>(&context, "reply");
        // Must stay the same number as in query6, so that the reply carries the transaction id of
        // its query.
        put(*a.reply, DHCP6_TRANSACTION_ID, static_cast<uint32_t>(0x123456));
        a.disposition = handler.handleQuery6(q, query, *a.reply);
        a.sent = a.disposition == CIBindprobe::kSend6;
        return a;
    }
    std::vector<std::string> log() const { return controller.recorder.lines("bindprobe"); }

    int family;
    TestController controller;
    dhcp::test::TestContext context;
    // Shared, so whoever holds a copy of the pointer also sees bindings, packets and pools added
    // later.
    std::shared_ptr<MemoryRecords> records;
};

} // namespace qel::test
