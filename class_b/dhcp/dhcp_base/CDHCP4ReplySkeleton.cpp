// class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.cpp
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"

#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"

#include <cstdint>
#include <vector>

namespace qel {

void CDHCP4ReplySkeleton::fill(const CDHCP4Packet& query, CDHCP4Packet& reply) {
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(reply.context(), held);
    // The catalogue fetched once for every option made here.
    COptionFactory::CatalogueScope catalogue(*factory);
    const qel::CHexStore chaddr = query.hardwareAddress();
    bool named = false;
    for (size_t i = 0; i < chaddr.size(); ++i)
        named = named || chaddr.rawData()[i] != 0;
    const COptionPtr from = query.options();
    COption& to = *reply.options().get();
    const CTagPath top;
    for (int32_t tag : {DHCP4_XID, DHCP4_FLAGS, DHCP4_GIADDR, DHCP4_MAGIC_COOKIE, DHCP4_HTYPE,
                        DHCP4_HLEN, DHCP4_CHADDR}) {
        if (!named && (tag == DHCP4_HTYPE || tag == DHCP4_HLEN || tag == DHCP4_CHADDR))
            continue;
        // The first top-level member of the tag, as findInstance finds it.
        const std::vector<COptionPtr>& members = from->storage<COptionPtr>();
        for (size_t i = 0; i < members.size(); ++i) {
            if (members[i].get()->definition().tag() != static_cast<uint32_t>(tag))
                continue;
            // The reply's own kept field, when it has the source's definition, becomes what
            // duplicate would make; any other source is duplicated.
            const COption& source = *members[i].get();
            COptionPtr copy;
            if (source.parent() == nullptr && source.sharesDefinition()) {
                copy = reply.newHeaderField(tag);
                if (copy.isValid() && &copy.get()->definition() == &source.definition())
                    *copy.get() = source;
                else
                    copy = COptionPtr();
            }
            if (!copy.isValid())
                copy = factory->duplicate(members[i]);
            to.append(copy, top);
            break;
        }
    }
    COptionPtr op = reply.newHeaderField(DHCP4_OP);
    CValueTypeInserter::push_back(static_cast<uint8_t>(BOOTREPLY), op);
    to.append(op, top);
}

} // namespace qel
