// bench/BindingMembershipSQL.h
#pragma once
#include <string>

namespace bench {

/// The statements of an EXECUTE BLOCK that make the record of key :pk in the table (a DHCPv4
/// binding unless told) a member of Administrators through a secured-object record of its own,
/// as a committed binding is; they set :mships, :sec and :dom, which the block declares.
inline std::string bindingMembershipSQL(const std::string& table = "dhcp_abindings4") {
    return R"sql(
    mships = NEXT VALUE FOR qel_domain_mships;
    INSERT INTO qel_domain_mships (PK, DOM_LIST) VALUES (:mships, -1);
    sec = NEXT VALUE FOR qel_secured_object;
    INSERT INTO qel_secured_object (PK, DOM_MEMBERSHIPS_REF, DOM_MEMBERSHIPS_REF_CL)
      VALUES (:sec, :mships, 'CPrstDomainMemberships[simple]');
    dom = NEXT VALUE FOR qel_domain_id;
    INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE)
      VALUES (:dom, 0, :pk, '0_)sql" +
           table + R"sql(', 1);
    INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME,
        DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_NAME_KEY)
      VALUES (NEXT VALUE FOR qel_domain_mships_links, :mships, 'CPrstDomainMemberships[simple]',
        'DOM_LIST', :dom, 'CPrstDomainID[simple]', 'NO BILINK', 0, 'undefined');
)sql";
}

} // namespace bench
