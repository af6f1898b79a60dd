// class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.cpp
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"

#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"
#include "class_b/dhcp/dhcp_base/CStorageOptions.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace qel {

namespace {

/// The header tags, DHCP4_FILE to DHCP4_CIADDR, by tag - DHCP4_FILE.
constexpr size_t kHeaderTags = DHCP4_CIADDR - DHCP4_FILE + 1;
constexpr size_t kNone = static_cast<size_t>(-1);

size_t headerSlot(int32_t tag) { return static_cast<size_t>(tag - DHCP4_FILE); }

/// Whether the query names a hardware address (a chaddr byte that is not 0), as its
/// hardwareAddress() tells; a plain byte-sequence chaddr is read in place.
bool namesHardware(const CDHCP4Packet& query, const COption* chaddr) {
    if (chaddr == nullptr)
        return false;
    const qel::CHexStore* value = nullptr;
    if (chaddr->definition().typeCode() == COptionType::BYTE_SEQUENCE &&
        chaddr->boundTo<qel::CHexStore>()) {
        const std::vector<qel::CHexStore>& values = chaddr->storage<qel::CHexStore>();
        if (!values.empty())
            value = &values.front();
    }
    const qel::CHexStore converted = value == nullptr ? query.hardwareAddress() : qel::CHexStore();
    if (value == nullptr)
        value = &converted;
    for (uint64_t i = 0; i < value->size(); ++i)
        if (value->rawData()[i] != 0)
            return true;
    return false;
}

/// The values of `from` copied into `to` as a list, when both are of the option class; false
/// leaves it to assignValues.
template <class Option> bool assignAs(COption& to, const COption& from) {
    if (typeid(to) != typeid(Option) || typeid(from) != typeid(Option))
        return false;
    using Values = typename Option::Values;
    Values& target = static_cast<Option&>(to);
    const Values& source = static_cast<const Option&>(from);
    // One value over one, as a read leaves a header field: what the list's copy does for it.
    if (target.size() == 1 && source.size() == 1)
        target.front() = source.front();
    else
        target = source;
    return true;
}

/// What to.assignValues(from) gives, in line for the value classes of the header fields.
void assignFieldValues(COption& to, const COption& from) {
    bool done = false;
    switch (from.definition().typeCode()) {
    case COptionType::UINT8: done = assignAs<COption8bit>(to, from); break;
    case COptionType::UINT16: done = assignAs<COption16bit>(to, from); break;
    case COptionType::UINT32: done = assignAs<COption32bit>(to, from); break;
    case COptionType::IPADDRESS: done = assignAs<COptionIPAddress>(to, from); break;
    case COptionType::BYTE_SEQUENCE: done = assignAs<COptionByteSequence>(to, from); break;
    default: break;
    }
    if (!done)
        to.assignValues(from);
}

} // namespace

void CDHCP4ReplySkeleton::_appendCopy(CDHCP4Packet& reply, int32_t tag, const COptionPtr& member,
                                      bool plain, const CDHCP4Packet::HeaderDefinitions& known,
                                      const COptionLookup& lookup, COptionFactory& factory,
                                      COption& to, bool toStore) {
    const COption& source = *member.get();
    COptionPtr copy;
    if (plain) {
        // Its values are replaced whole below; the reply's kept field is taken in place.
        const COptionPtr* field = reply._keptHeaderField(tag, known);
        if (field != nullptr) {
            field->get()->setParent(nullptr);
        } else {
            copy = reply._newHeaderField(tag, lookup, factory, false);
            field = &copy;
        }
        COption* kept = field->get();
        if (kept != nullptr && &kept->definition() == &source.definition()) {
            // What assigning the source gives: both share the definition and have no parent.
            if (kept->context() != source.context())
                kept->setContext(source.context());
            assignFieldValues(*kept, source);
            // What append gives for a store, without its empty path.
            if (toStore) {
                to.storage<COptionPtr>().push_back(*field);
                return;
            }
            copy = *field;
        } else {
            copy = COptionPtr();
        }
    }
    if (!copy.isValid())
        copy = factory.duplicate(member);
    to.append(copy, CTagPath());
}

void CDHCP4ReplySkeleton::fill(const CDHCP4Packet& query, CDHCP4Packet& reply) {
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(reply.context(), held);
    // The catalogue fetched once for every option made here.
    COptionFactory::CatalogueScope catalogue(*factory);
    const COption& from = *query._stores.front().get();
    COption& to = *reply._stores.front().get();
    // The first top-level member of each header tag, as findInstance finds it, in one pass.
    // Positions, not pointers: the reply's store may be the query's own, which appends move.
    size_t first[kHeaderTags];
    for (size_t& at : first)
        at = kNone;
    {
        const std::vector<COptionPtr>& members = from.storage<COptionPtr>();
        // A read query holds each header tag once, at its front.
        size_t found = 0;
        for (size_t i = 0; i < members.size() && found < kHeaderTags; ++i) {
            const size_t slot = headerSlot(static_cast<int32_t>(members[i].get()->tag()));
            if (slot < kHeaderTags && first[slot] == kNone) {
                first[slot] = i;
                ++found;
            }
        }
    }
    const size_t chaddr = first[headerSlot(DHCP4_CHADDR)];
    const bool named = namesHardware(
        query, chaddr == kNone ? nullptr : from.storage<COptionPtr>()[chaddr].get());
    const CTagPath top;
    const COptionLookup& lookup = *catalogue.lookup();
    const CDHCP4Packet::HeaderDefinitions& known =
        reply._headerDefinitions(lookup, lookup.generation());
    const bool toStore = to.tag() == COptionAttributes::kStoreTag;
    for (int32_t tag : {DHCP4_XID, DHCP4_FLAGS, DHCP4_GIADDR, DHCP4_MAGIC_COOKIE, DHCP4_HTYPE,
                        DHCP4_HLEN, DHCP4_CHADDR}) {
        if (!named && (tag == DHCP4_HTYPE || tag == DHCP4_HLEN || tag == DHCP4_CHADDR))
            continue;
        const size_t at = first[headerSlot(tag)];
        if (at == kNone)
            continue;
        const COptionPtr& member = from.storage<COptionPtr>()[at];
        const COption& source = *member.get();
        const bool plain = source.parent() == nullptr && source.sharesDefinition();
        // The reply's own kept field of the source's definition, which takes the source's
        // values in place: what the general steps below give, without a pointer of their own.
        if (plain && toStore) {
            const COptionPtr* field = reply._keptHeaderField(tag, known);
            COption* kept = field != nullptr ? field->get() : nullptr;
            if (kept != nullptr && &kept->definition() == &source.definition()) {
                kept->setParent(nullptr);
                if (kept->context() != source.context())
                    kept->setContext(source.context());
                assignFieldValues(*kept, source);
                to.storage<COptionPtr>().push_back(*field);
                continue;
            }
        }
        _appendCopy(reply, tag, member, plain, known, lookup, *factory, to, toStore);
    }
    // op 2, in the kept field when it is a plain one.
    const COptionPtr* field = reply._keptHeaderField(DHCP4_OP, known);
    // The option's own type, read apart from the call that finds it.
    const auto* opField = field != nullptr ? field->get() : nullptr;
    if (toStore && opField != nullptr && typeid(*opField) == typeid(COption8bit) &&
        field->get()->definition().typeCode() == COptionType::UINT8) {
        auto& op = static_cast<COption8bit&>(*field->get());
        op.clearValues();
        op.setParent(nullptr);
        op.push_back(static_cast<uint8_t>(BOOTREPLY));
        to.storage<COptionPtr>().push_back(*field);
        return;
    }
    COptionPtr op = reply._newHeaderField(DHCP4_OP, lookup, *factory);
    CValueTypeInserter::push_back(static_cast<uint8_t>(BOOTREPLY), op);
    to.append(op, top);
}

} // namespace qel
