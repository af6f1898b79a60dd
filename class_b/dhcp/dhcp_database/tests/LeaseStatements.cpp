// class_b/dhcp/dhcp_database/tests/LeaseStatements.cpp
#include "class_b/dhcp/dhcp_database/tests/LeaseFirebirdTest.h"

namespace lease::test {

namespace {

// One catalogue entry in compact form, which leaseStatements() expands into a text record. The
// strings are literals, so the pointers stay valid for the whole run.
struct Statement {
    const char* name;
    // The order must be that of the question marks in `sql`, since the placeholders carry no
    // names. For example, "binding.tid" lists TID before TID_TYPE, while "binding.count.type_tid"
    // has them the other way round, each like its own WHERE clause.
    const char* args; // "NAME:TAG,..." with the tag's short form
    const char* sql;
    // Names the result column of a counting statement and must equal the alias in `sql`, as CNT
    // does in "COUNT(*) AS CNT". The default lets the row-returning entries leave it out.
    const char* function = nullptr;
};

// Position matters, as cursor numbers are given out in this order. Expiry windows include T1 but
// exclude T2, so adjoining windows never return a lease twice, whereas "binding.range" includes
// both ends. The paging statement takes the last OID already seen and continues above it, which
// works only because it also sorts by OID. The relay lookups use EXISTS, so a pool with several
// matching address rows still comes back once. The "dom" entries contain no domain condition;
// "binding.dom_addr" selects the same rows as "binding.addr".
const Statement kStatements[] = {
    {"generic.oid", "OID:LONG", "SELECT * FROM <<TABLE>> WHERE OID = ?"},
    {"generic.all", "", "SELECT * FROM <<TABLE>> ORDER BY PK"},
    {"generic.count", "", "SELECT COUNT(*) AS CNT FROM <<TABLE>>", "CNT"},
    {"link2many.src.ref_name", "SRC_ATTR_NAME:STRING,SRC_ATTR_REF:LONG",
     "SELECT * FROM <<TABLE>> WHERE SRC_ATTR_NAME = ? AND SRC_ATTR_REF = ? ORDER BY PK"},
    {"pending.min_age", "OFFER_TIME:TIME_STAMP",
     "SELECT * FROM <<TABLE>> WHERE OFFER_TIME < ? ORDER BY PK"},
    {"pending.pool_oid", "POOL_OID:LONG", "SELECT * FROM <<TABLE>> WHERE POOL_OID = ? ORDER BY PK"},
    {"pending4.bid_relay", "RELAY:STRING,CLIENT_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE RELAY = ? AND CLIENT_ID = ? ORDER BY PK"},
    {"pending6.bid_relay", "RELAY:STRING,CLIENT_ID:STRING,IAID:UINT32,IATYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE RELAY = ? AND CLIENT_ID = ? AND IAID = ? AND IATYPE = ? "
     "ORDER BY PK"},
    {"packet.primaryid", "PRIMARY_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE PRIMARY_ID = ? ORDER BY PK"},
    {"packet.primaryid_type", "PKT_TYPE:STRING,PRIMARY_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE PKT_TYPE = ? AND PRIMARY_ID = ? ORDER BY PK"},
    {"packet.secondaryid", "SECONDARY_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE SECONDARY_ID = ? ORDER BY PK"},
    {"packet.rid", "RID:STRING", "SELECT * FROM <<TABLE>> WHERE RID = ? ORDER BY PK"},
    {"packet.cid", "CID:STRING", "SELECT * FROM <<TABLE>> WHERE CID = ? ORDER BY PK"},
    {"packet.sid", "SID:STRING", "SELECT * FROM <<TABLE>> WHERE SID = ? ORDER BY PK"},
    {"device_account.name_class", "NAME:STRING,ACLASS:STRING",
     "SELECT * FROM <<TABLE>> WHERE NAME = ? AND ACLASS = ? ORDER BY PK"},
    {"afbinding.addr_only", "IPADDR:STRING",
     "SELECT * FROM <<TABLE>> WHERE IPADDR = ? ORDER BY PK"},
    {"afbinding.addr", "IPADDR:STRING,SESSION_ID:INT32",
     "SELECT * FROM <<TABLE>> WHERE IPADDR = ? AND SESSION_ID = ? ORDER BY PK"},
    {"afbinding.all", "SESSION_ID:INT32",
     "SELECT * FROM <<TABLE>> WHERE SESSION_ID = ? ORDER BY IPADDR"},
    {"afbinding.unacked", "UPDATE_STATUS:STRING,SESSION_ID:INT32",
     "SELECT * FROM <<TABLE>> WHERE UPDATE_STATUS = ? AND SESSION_ID = ? ORDER BY IPADDR"},
    {"afbinding.state", "SESSION_ID:INT32,STATE:STRING",
     "SELECT * FROM <<TABLE>> WHERE SESSION_ID = ? AND STATE = ? ORDER BY IPADDR"},
    {"afbinding.underlying", "UNDERLYING_OID:LONG,SESSION_ID:INT32",
     "SELECT * FROM <<TABLE>> WHERE UNDERLYING_OID = ? AND SESSION_ID = ? ORDER BY PK"},
    {"afbinding.pool_oid", "POOL_OID:LONG",
     "SELECT * FROM <<TABLE>> WHERE POOL_OID = ? ORDER BY PK"},
    {"dhcp.name", "NAME:STRING", "SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK"},
    {"pool.dom", "", "SELECT * FROM <<TABLE>> ORDER BY PK"},
    {"pool.dom_oid", "OID:LONG", "SELECT * FROM <<TABLE>> WHERE OID = ? ORDER BY PK"},
    {"pool.dom_name", "NAME:STRING", "SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK"},
    {"pool.dom_prefix", "PREFIX:STRING", "SELECT * FROM <<TABLE>> WHERE PREFIX = ? ORDER BY PK"},
    {"pool.session_id", "SESSION_ID:INT32",
     "SELECT * FROM <<TABLE>> WHERE SESSION_ID = ? ORDER BY PK"},
    {"apool4.dom_relay", "ADDR:STRING",
     "SELECT T.* FROM <<TABLE>> T WHERE EXISTS (SELECT 1 FROM qel_address I WHERE I.SRC_TABLE = "
     "'dhcp_apools4' AND I.SRC_PK = T.PK AND I.ADDR = ?) ORDER BY T.PK"},
    {"apool6.dom_relay", "ADDR:STRING",
     "SELECT T.* FROM <<TABLE>> T WHERE EXISTS (SELECT 1 FROM qel_address I WHERE I.SRC_TABLE = "
     "'dhcp_apools6' AND I.SRC_PK = T.PK AND I.ADDR = ?) ORDER BY T.PK"},
    {"npool4.dom_relay", "ADDR:STRING",
     "SELECT T.* FROM <<TABLE>> T WHERE EXISTS (SELECT 1 FROM qel_address I WHERE I.SRC_TABLE = "
     "'dhcp_npools4' AND I.SRC_PK = T.PK AND I.ADDR = ?) ORDER BY T.PK"},
    {"npool6.dom_relay", "ADDR:STRING",
     "SELECT T.* FROM <<TABLE>> T WHERE EXISTS (SELECT 1 FROM qel_address I WHERE I.SRC_TABLE = "
     "'dhcp_npools6' AND I.SRC_PK = T.PK AND I.ADDR = ?) ORDER BY T.PK"},
    {"binding.addr", "IPADDR:STRING", "SELECT * FROM <<TABLE>> WHERE IPADDR = ? ORDER BY PK"},
    {"binding.dom_addr", "IPADDR:STRING", "SELECT * FROM <<TABLE>> WHERE IPADDR = ? ORDER BY PK"},
    {"binding.tid", "TID:STRING,TID_TYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE TID = ? AND TID_TYPE = ? ORDER BY PK"},
    {"binding.expired", "T1:TIME_STAMP,T2:TIME_STAMP",
     "SELECT * FROM <<TABLE>> WHERE LEASE_EXPIRE >= ? AND LEASE_EXPIRE < ? ORDER BY PK"},
    {"binding.pool_expired", "T1:TIME_STAMP,T2:TIME_STAMP,POOL_OID:LONG",
     "SELECT * FROM <<TABLE>> WHERE LEASE_EXPIRE >= ? AND LEASE_EXPIRE < ? AND POOL_OID = ? "
     "ORDER BY PK"},
    {"binding.pool_oid", "POOL_OID:LONG", "SELECT * FROM <<TABLE>> WHERE POOL_OID = ? ORDER BY PK"},
    {"binding.pool_oid_with_oid_paging", "POOL_OID:LONG,OID:LONG",
     "SELECT * FROM <<TABLE>> WHERE POOL_OID = ? AND OID > ? ORDER BY OID"},
    {"binding.range", "IP_ADDR_LOW:STRING,IP_ADDR_UP:STRING",
     "SELECT * FROM <<TABLE>> WHERE IPADDR >= ? AND IPADDR <= ? ORDER BY IPADDR"},
    {"binding.count.type_tid", "TID_TYPE:UINT32,TID:STRING",
     "SELECT COUNT(*) AS CNT FROM <<TABLE>> WHERE TID_TYPE = ? AND TID = ?", "CNT"},
    {"binding4.bid", "CLIENT_ID:STRING", "SELECT * FROM <<TABLE>> WHERE CLIENT_ID = ? ORDER BY PK"},
    {"binding4.dom_bid", "CLIENT_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE CLIENT_ID = ? ORDER BY PK"},
    {"binding4.bid_relay", "RELAY:STRING,CLIENT_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE RELAY = ? AND CLIENT_ID = ? ORDER BY PK"},
    {"binding4.dom_bid_relay", "RELAY:STRING,CLIENT_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE RELAY = ? AND CLIENT_ID = ? ORDER BY PK"},
    {"binding4.dom_bid_addr", "IPADDR:STRING,CLIENT_ID:STRING",
     "SELECT * FROM <<TABLE>> WHERE IPADDR = ? AND CLIENT_ID = ? ORDER BY PK"},
    {"binding6.bid", "CLIENT_ID:STRING,IAID:UINT32,IATYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE CLIENT_ID = ? AND IAID = ? AND IATYPE = ? ORDER BY PK"},
    {"binding6.dom_bid", "CLIENT_ID:STRING,IAID:UINT32,IATYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE CLIENT_ID = ? AND IAID = ? AND IATYPE = ? ORDER BY PK"},
    {"binding6.bid_relay", "RELAY:STRING,CLIENT_ID:STRING,IAID:UINT32,IATYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE RELAY = ? AND CLIENT_ID = ? AND IAID = ? AND IATYPE = ? "
     "ORDER BY PK"},
    {"binding6.dom_bid_relay", "RELAY:STRING,CLIENT_ID:STRING,IAID:UINT32,IATYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE RELAY = ? AND CLIENT_ID = ? AND IAID = ? AND IATYPE = ? "
     "ORDER BY PK"},
    {"binding6.dom_bid_addr", "IPADDR:STRING,CLIENT_ID:STRING,IAID:UINT32,IATYPE:UINT32",
     "SELECT * FROM <<TABLE>> WHERE IPADDR = ? AND CLIENT_ID = ? AND IAID = ? AND IATYPE = ? "
     "ORDER BY PK"},
};

} // namespace

// Builds the whole catalogue as text: a header block, then one block of key=value lines for each
// table entry. The text is put together anew on each call, and the numbering restarts too, so
// repeated calls return the same result.
std::string leaseStatements() {
    std::string text = "spec_name=leases\n\n";
    // Numbers follow table order: "generic.oid" gets 3001, "generic.all" 3002, "generic.count"
    // 3003. Inserting an entry shifts all numbers after it. The highest number in
    // kDHCPStatementHead is 2302, so the two ranges do not overlap.
    int cursor = 3001;
    for (const Statement& s : kStatements) {
        std::string names, types;
        std::string args = s.args;
        size_t start = 0;
        // Splits the arguments into two parallel lists: "NAME:STRING,ACLASS:STRING" becomes the
        // names "NAME,ACLASS" and the types "[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]". Empty
        // arguments skip the loop and leave both lists empty.
        while (start < args.size()) {
            size_t end = args.find(',', start);
            // The last argument has no comma after it, so it runs to the end of the string.
            if (end == std::string::npos)
                end = args.size();
            const std::string arg = args.substr(start, end - start);
            // Each argument needs its colon. Without one, find() gives npos, npos + 1 wraps to 0,
            // and the whole text would serve as both name and type: "OID" would yield the type
            // "[__DB_TYPE_OID__]".
            const size_t colon = arg.find(':');
            names += (names.empty() ? "" : ",") + arg.substr(0, colon);
            // The explicit std::string is required, because the separator and the prefix are both
            // character pointers, which cannot be added. The line for the names needs none, as
            // substr() already returns a string.
            types += std::string(types.empty() ? "" : ",") + "[__DB_TYPE_" + arg.substr(colon + 1) +
                     "__]";
            // Steps over the comma. After the last argument this lands one past the size, which
            // ends the loop: for "OID:LONG", `end` is 8 and `start` becomes 9.
            start = end + 1;
        }
        // Both argument lines are written even when empty, as in the hand-written "generic.all" of
        // kDHCPStatementHead. Each field takes one line, so `sql` must not contain a line break;
        // the long statements in the table are adjacent literals that join into one line.
        text += std::string("name=") + s.name + "\ngroup=all\narg_names=" + names +
                "\narg_types=" + types + "\nstatement=" + s.sql +
                "\ncursor_num=" + std::to_string(cursor++) + "\n";
        // Only the two counting entries get this line; for the others the key is left out
        // altogether rather than written empty.
        if (s.function != nullptr)
            text += std::string("function_name=") + s.function + "\n";
        // The blank line closes the block. It has to come after the optional function name, which
        // would otherwise be cut off from its statement.
        text += "\n";
    }
    return text;
}

} // namespace lease::test
