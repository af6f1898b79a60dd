// class_a/prst_generic/CPrstSchemas.cpp
#include "class_a/prst_generic/CPrstSchemas.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNames.h"

#include <map>

namespace qel {

namespace {

using Column = CPrstColumnSchema;
using Folder = CPrstTableSchema::Folder;
using Columns = std::vector<Column>;
using Indexes = std::vector<CPrstTableSchema::Index>;
using T = CDBFieldType;

// Describes the database tables as data and derives their DDL and the per-class proxy arguments
// from it. genericTables() and dhcpTables() build the descriptions with small column helpers and
// append them to one list, which tables() makes on first use. useMap() turns the names in
// useList() into pointers into that list, so the list must not change afterwards.
// appendProxyArgs() walks the uses of one class, while ddl() walks all the tables. Tables refer to
// each other by name, so a misspelled name compiles and throws only when table() looks it up.
const std::string kText = "VARCHAR(255)";
// These strings and the index constants below are initialised with this unit, so tables() must not
// be called from the static initialiser of another unit, which may run earlier.
const std::string kLongText = "VARCHAR(1024)";
const std::string kBlob = "BLOB SUB_TYPE TEXT";

// The Firebird type of a column that its tag converts: 32-bit numbers INTEGER, unsigned 32-bit
// numbers, rights and times (seconds since 1970) BIGINT, flags SMALLINT 0/1, texts VARCHAR,
// option and expression texts BLOB.
std::string sqlOf(const std::string& tag) {
    // Firebird's integer columns used here are signed, so an unsigned type takes the next wider
    // one: 65535 does not fit SMALLINT (at most 32767) and 4294967295 does not fit INTEGER (at
    // most 2147483647).
    static const std::map<std::string, std::string> types = {
        {T::dbTypeString(), kText},         {T::dbTypeLong(), "INTEGER"},
        {T::dbTypeInt32(), "INTEGER"},      {T::dbTypeDomainId(), "INTEGER"},
        {T::dbTypeAccessId(), "INTEGER"},   {T::dbTypeShort(), "SMALLINT"},
        {T::dbTypeBool(), "SMALLINT"},      {T::dbTypeUShort(), "INTEGER"},
        {T::dbTypeULong(), "BIGINT"},       {T::dbTypeUInt32(), "BIGINT"},
        {T::dbTypeTimeStamp(), "BIGINT"},   {T::dbTypeAccessRights(), "BIGINT"},
        {T::dbTypeFloat(), "FLOAT"},        {T::dbTypeCObject(), kBlob},
        {T::dbTypeExpr(), kBlob},           {T::dbTypeHexStore(), kLongText},
        {T::dbTypeIPAddress(), "VARCHAR(64)"}, {T::dbTypeBootProto(), "VARCHAR(64)"},
    };
    // Throws std::out_of_range for a tag without an entry, so a new field type needs a line above
    // before col() can use it without an explicit SQL type.
    return types.at(tag);
}

// A column its tag converts, of the tag's type or of the given one.
Column col(const std::string& name, const std::string& tag, const std::string& sql = "",
           int set = 0) {
    // An explicit SQL type bypasses the tag's default but keeps its conversion: PASS is still
    // tagged as a string, yet gets VARCHAR(512) instead of VARCHAR(255). The set is the number
    // that a Use later hands to typeMap() to choose among a table's argument sets.
    return Column(name, sql.empty() ? sqlOf(tag) : sql, tag, "", set);
}
// A column no type map names.
Column plain(const std::string& name, const std::string& sql) { return Column(name, sql, ""); }
// The column of a link collection.
Column links(const std::string& name) { return Column(name, "INTEGER", "", "", 0, true); }
// A reference to a record of another table (base name).
Column ref(const std::string& name, const std::string& table) {
    // The table name is not checked here. ddl() resolves it through table() without a suffix, so a
    // wrong name throws there, and a suffixed link table cannot be the target of a reference.
    return Column(name, "INTEGER", "", table);
}

// The two columns of every first-class record, then the secured records' reference.
Columns firstClass(bool secured, const std::string& modTimeTag = T::dbTypeTimeStamp(),
                   int set = 0) {
    // These two lead the column list of each first-class table. OID is a column of its own beside
    // the key PK, which the indexes below name but which appears in none of the column lists.
    Columns c{col("OID", T::dbTypeLong(), "", set), col("MOD_TIME", modTimeTag, "", set)};
    if (secured)
        c.push_back(ref("SECURED_REF", "qel_secured_object"));
    return c;
}
// Takes the left list by value, so the caller's own list stays as it was, and appends the right
// one in order. Duplicate column names are not looked for.
Columns join(Columns a, const Columns& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kMapped = "mapped";
// The rows of a link table; `mapped` names the link column its type map sets.
Columns linkColumns(const std::string& from, const std::string& to, const std::string& mapped) {
    // Gives the conversion tag to the one key column whose name equals `mapped` and leaves the
    // others plain; the SQL type is the same either way. With destNameKey(), for example, the name
    // key is tagged while both sequence keys stay untagged. A name that matches none of them
    // leaves all three plain.
    const auto link = [&](const std::string& name, const std::string& tag,
                          const std::string& sql) {
        return name == mapped ? col(name, tag, sql) : plain(name, sql);
    };
    // Each end is a reference together with the name of the link attribute, so one link table can
    // hold the rows of several attributes of the same record.
    return {ref(CPrstNames::srcAttrRef(), from),
            plain(CPrstNames::srcAttrName(), kText),
            ref(CPrstNames::destAttrRef(), to),
            plain(CPrstNames::destAttrName(), kText),
            link(CPrstNames::destSeqKey(), T::dbTypeULong(), "BIGINT"),
            link(CPrstNames::destExtSeqKey(), T::dbTypeULong(), "BIGINT"),
            link(CPrstNames::destNameKey(), T::dbTypeString(), kText)};
}
// The selection text a link attribute keeps beside its column.
Column linkSelect(const std::string& column) {
    // Deriving the name from the link column keeps the pair together. poolColumns() writes its two
    // such columns, XRANGE_SC and RELAY_SC, out in full instead.
    return col(column + CPrstNames::scSuffix(), T::dbTypeString(), kLongText);
}

// The rows of a bidirectional link table: the plain link's columns and a reference to the
// record at each end.
Columns biLinkColumns(const std::string& from, const std::string& to) {
    // The sequence key carries the tag here. The two references added below are the ones kBiSrc
    // and kBiDest index, so a table made from these columns takes those two indexes as well.
    Columns c = linkColumns(from, to, CPrstNames::destSeqKey());
    c.push_back(ref(CPrstNames::biSrcRef(), from));
    c.push_back(ref(CPrstNames::biDestRef(), to));
    return c;
}
// A look-up selects by equal values and returns its rows in key order: an index on the
// looked-up columns followed by PK yields them in that order, so the engine reads only the
// entries of the rows it returns and never walks the whole key index.
const CPrstTableSchema::Index kLinkSrc{"srcpk", "SRC_ATTR_REF, SRC_ATTR_NAME, PK"};
// This index and the next share the suffix "dest", from which the index name is formed, so a table
// can have one of them but not both.
const CPrstTableSchema::Index kLinkDestRef{"dest", "DEST_ATTR_REF"};
const CPrstTableSchema::Index kLinkDest{"dest", "DEST_ATTR_REF, DEST_ATTR_NAME"};
// The reference is paired with the attribute name of its own end, which narrows the rows to one
// link attribute of the record before PK orders them.
const CPrstTableSchema::Index kBiSrc{"bisrcpk", "BI_SRC_REF, SRC_ATTR_NAME, PK"};
const CPrstTableSchema::Index kBiDest{"bidstpk", "BI_DEST_REF, DEST_ATTR_NAME, PK"};
const CPrstTableSchema::Index kOid{"oidpk", "OID, PK"};
// Not unique, unlike the next index: several rows of the table may carry the same name, and PK
// orders them among themselves.
const CPrstTableSchema::Index kName{"namepk", "NAME, PK"};
// Stored queries and query groups are named in comma lists: a name belongs to one record.
const CPrstTableSchema::Index kUniqueName{"name", "NAME", true};
/// The index over `columns` and PK, named "<table>_<suffix>".
CPrstTableSchema::Index lookup(const std::string& suffix, const std::string& columns) {
    // For example, lookup("dompk", "DOMAIN_ID") covers "DOMAIN_ID, PK". The unique flag is not
    // set, and appending PK would defeat it anyway, since the key already makes each entry
    // distinct.
    return {suffix, columns + ", PK"};
}

// Makes a table that all protocol families share: the false flag gives it one copy in ddl(), where
// dhcp() passes true and gets one copy per family.
CPrstTableSchema generic(const std::string& name, Columns columns, Indexes indexes = {},
                         Folder folder = Folder::database) {
    return CPrstTableSchema(name, false, "", folder, std::move(columns), std::move(indexes));
}
CPrstTableSchema dhcp(const std::string& base, Columns columns, Indexes indexes,
                      Folder folder = Folder::database, const std::string& suffix = "") {
    // The suffix stays separate from the base, because table() compares the two on their own:
    // "dhcp_apools" and "dhcp_apools" with "_exc_links" are different tables of one base.
    return CPrstTableSchema(base, true, suffix, folder, std::move(columns), std::move(indexes));
}

// The generic tables, as the generic record classes declare them.
void genericTables(std::vector<CPrstTableSchema>& t) {
    // A secured record reaches its domains in steps. Its SECURED_REF names a row here,
    // DOM_MEMBERSHIPS_REF names a row of qel_domain_mships, and the DOM_LIST of that row leads
    // through qel_domain_mships_links to rows of qel_domain_id.
    t.push_back(generic("qel_secured_object",
                        {ref("DOM_MEMBERSHIPS_REF", "qel_domain_mships")}));
    t.push_back(generic("qel_domain_mships", {links("DOM_LIST")}));
    // SRC_PK is an ordinary number and not a ref(), because the table it points into differs from
    // row to row and is named in SRC_TABLE. Nothing about it therefore reaches the foreign-key
    // rows of ddl().
    t.push_back(generic("qel_domain_id",
                        {col("DOMAIN_ID", T::dbTypeLong()), col("SRC_PK", T::dbTypeLong()),
                         col("SRC_TABLE", T::dbTypeString()),
                         col("DOMAIN_TYPE", T::dbTypeInt32())},
                        // Domain-filtered selections look a row's entries up by its key,
                        // table and domain in one index: the domain alone selects nearly
                        // every row.
                        {lookup("dompk", "DOMAIN_ID"),
                         {"srcdom", "SRC_PK, SRC_TABLE, DOMAIN_ID"}}));
    t.push_back(generic("qel_domain_mships_links",
                        linkColumns("qel_domain_mships", "qel_domain_id", CPrstNames::destSeqKey()),
                        {kLinkSrc, kLinkDestRef}));
    t.push_back(generic("qel_domains",
                        join(firstClass(true),
                             {col("PRIORITY", T::dbTypeUInt32()), col("NAME", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              col("MDATA", T::dbTypeString(), kBlob),
                              col("DOMAIN_TYPE", T::dbTypeInt32()),
                              ref("NAME_ID_REF", "qel_domain_name_id"),
                              links("GROUPDOM")}),
                        {kOid, kUniqueName}));
    // Indexed in both directions, so that an id is found by its name and a name by its id without
    // reading the whole table.
    t.push_back(generic("qel_domain_name_id",
                        {col("DOMAIN_ID", T::dbTypeLong()), col("NAME", T::dbTypeString())},
                        {kName, lookup("dompk", "DOMAIN_ID")}));
    t.push_back(generic("qel_domain_groups",
                        join(firstClass(true),
                             {col("NAME", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              links("DOM_MEMBERS")}),
                        {kOid, kUniqueName}));
    // The groups are the source end and the domains the destination. Two indexes serve each
    // direction, and both CPrstDomain and CPrstDomainGroup list the table in useList(), since they
    // work on the same link rows.
    t.push_back(generic("qel_bi_domgrp_links",
                        join(linkColumns("qel_domain_groups", "qel_domains",
                                         CPrstNames::destSeqKey()),
                             {ref("BI_SRC_REF", "qel_domain_groups"),
                              ref("BI_DEST_REF", "qel_domains")}),
                        {kLinkSrc, kLinkDest, kBiSrc, kBiDest}));
    t.push_back(generic("qel_roles",
                        join(firstClass(true), {links("CAPABILITIES"),
                                                ref("DOMAIN_REF", "qel_domains")}),
                        {kOid, lookup("dompk", "DOMAIN_REF")}));
    // Here the name key is tagged rather than the sequence key; qel_sql_arg_links does the same.
    t.push_back(generic("qel_role_links",
                        linkColumns("qel_roles", "qel_capability", CPrstNames::destNameKey()),
                        {kLinkSrc}));
    // Both look-up indexes begin with ROLE_ID, but only the first returns all the rows of a role
    // in PK order. The second sorts by TARGET_CLASS before PK and suits look-ups that give both
    // values.
    t.push_back(generic("qel_capability",
                        join(firstClass(true),
                             {col("TARGET_CLASS", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              col("RIGHTS", T::dbTypeAccessRights()),
                              col("ROLE_ID", T::dbTypeDomainId())}),
                        {kOid, lookup("rolepk", "ROLE_ID"),
                         lookup("classpk", "ROLE_ID, TARGET_CLASS")},
                        Folder::storage));
    // Uniqueness covers the pair of NAME and ACLASS, so two accounts may share a name if their
    // ACLASS differs. The plain name index serves look-ups that give the name alone. In
    // qel_user_accounts, by contrast, NAME is unique by itself.
    t.push_back(generic("qel_accounts",
                        join(firstClass(true),
                             {col("NAME", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              col("ENABLED", T::dbTypeBool()), col("ACLASS", T::dbTypeString()),
                              col("RECONFIG_TIME", T::dbTypeTimeStamp()),
                              col("REPROV_TIME", T::dbTypeTimeStamp()),
                              col("SUBSCRIBER_ID", T::dbTypeString()),
                              col("SUBSCRIPTION_ID", T::dbTypeString())}),
                        {kOid, kName, {"name_class", "NAME, ACLASS", true}}));
    t.push_back(generic("qel_user_accounts",
                        join(firstClass(true),
                             {col("NAME", T::dbTypeString()), col("ENABLED", T::dbTypeBool()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              col("PASS", T::dbTypeString(), "VARCHAR(512)"),
                              col("LOCALE", T::dbTypeString()),
                              col("MIN_CREATE_RIGHTS", T::dbTypeString(), "VARCHAR(4000)")}),
                        {kOid, {"name", "NAME", true}}));
    // Both tables have the same columns but refer to different ones: in qel_user_access_control
    // DOMAIN_REF points to a role, not a domain. The first entry has to spell out its tuple type,
    // because the bare braces of the second give the compiler nothing to deduce it from.
    for (const auto& [table, domain, account] :
         {std::tuple<const char*, const char*, const char*>{"qel_access_control", "qel_domains",
                                                            "qel_accounts"},
          {"qel_user_access_control", "qel_roles", "qel_user_accounts"}})
        t.push_back(generic(table,
                            join(firstClass(false),
                                 {col("ACCESS_ID", T::dbTypeAccessId()),
                                  col("DOMAIN_ID", T::dbTypeDomainId()), ref("DOMAIN_REF", domain),
                                  ref("ACCOUNT_REF", account)}),
                            {kOid, lookup("accpk", "ACCESS_ID"), lookup("dompk", "DOMAIN_ID")}));
    // The unique index has SUBCLASS in the middle, so a search by KCLASS and KKEY alone could use
    // only its first column. The second index leaves SUBCLASS out and covers that search across
    // subclasses.
    t.push_back(generic("qel_keyvalues",
                        join(firstClass(true),
                             {col("KCLASS", T::dbTypeString()), col("SUBCLASS", T::dbTypeString()),
                              col("KKEY", T::dbTypeString()),
                              col("KVALUE", T::dbTypeString(), kBlob),
                              col("ENABLED", T::dbTypeBool())}),
                        {kOid, {"key", "KCLASS, SUBCLASS, KKEY", true},
                         lookup("keypk", "KCLASS, KKEY")},
                        Folder::storage));
    // Each of the three link columns has its selection text in the same row and its links in a
    // separate table: qel_sql_arg_links, qel_sql_target_links and qel_query_grp_links.
    // CPrstSQLQuery lists all three in useList().
    t.push_back(generic("qel_sql_query",
                        join(firstClass(true),
                             {col("NAME", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              plain("AUTOJOIN", kLongText),
                              col("WHERE_CLAUSE", T::dbTypeString(), kBlob), plain("TAG", kText),
                              plain("QUERY_ARGS", "INTEGER"), plain("TARGET_CLASSES", "INTEGER"),
                              plain("QUERY_GROUPS", "INTEGER"), linkSelect("QUERY_ARGS"),
                              linkSelect("TARGET_CLASSES"), linkSelect("QUERY_GROUPS")}),
                        {kOid, kUniqueName}));
    t.push_back(generic("qel_sql_arg",
                        {col("NAME", T::dbTypeString()), col("ARG_TYPE", T::dbTypeString())},
                        {kName}));
    t.push_back(generic("qel_sql_arg_links",
                        linkColumns("qel_sql_query", "qel_sql_arg", CPrstNames::destNameKey()),
                        {kLinkSrc}));
    t.push_back(generic("qel_sql_target", {col("NAME", T::dbTypeString())}, {kName}));
    t.push_back(generic("qel_sql_target_links",
                        linkColumns("qel_sql_query", "qel_sql_target", ""), {kLinkSrc}));
    t.push_back(generic("qel_query_groups",
                        join(firstClass(true),
                             {col("NAME", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              plain("QUERY_MEMBERS", "INTEGER"), linkSelect("QUERY_MEMBERS")}),
                        {kOid, kUniqueName}));
    // The group is the source and the query the destination. The members of a group are thus found
    // by BI_SRC_REF and the groups of a query by BI_DEST_REF.
    t.push_back(generic("qel_query_grp_links",
                        biLinkColumns("qel_query_groups", "qel_sql_query"),
                        {kLinkSrc, kLinkDest, kBiSrc, kBiDest}));
    // The SNMP query class describes its table twice; the second set names its own columns.
    Columns snmp = join(firstClass(true), {col("NAME", T::dbTypeString()),
                                           col("DESCRIPTION", T::dbTypeString(), kLongText)});
    // The trailing 1 assigns a column to argument set 1. It is still a column of the one table,
    // but useList() names qel_snmp_query twice, with sets 0 and 1, so CPrstSNMPQuery gets two
    // argument entries for it, each with its own type map.
    for (const char* name : {"PREFIX_NAME", "OBJECT_NAME"})
        snmp.push_back(col(name, T::dbTypeString(), "", 1));
    snmp.push_back(col("MULTIPLIER", T::dbTypeFloat(), "", 1));
    for (const char* name :
         {"MAX_SAMPLES", "SAMPLE_INTERVAL", "ALARM_LOW", "ALARM_HIGH", "WARN_LOW", "WARN_HIGH"})
        snmp.push_back(col(name, T::dbTypeLong(), "", 1));
    snmp.push_back(col("UNIT", T::dbTypeString(), "", 1));
    // From here on the columns are outside set 1 again: the link column has no tag, and
    // linkSelect() puts the text into set 0.
    snmp.push_back(plain("GROUP_MEMBERS", "INTEGER"));
    snmp.push_back(linkSelect("GROUP_MEMBERS"));
    t.push_back(generic("qel_snmp_query", snmp, {kOid, kUniqueName}));
    t.push_back(generic("qel_snmp_groups",
                        join(firstClass(true),
                             {col("NAME", T::dbTypeString()),
                              col("DESCRIPTION", T::dbTypeString(), kLongText),
                              plain("QUERY_MEMBERS", "INTEGER"), linkSelect("QUERY_MEMBERS")}),
                        {kOid, kUniqueName}));
    t.push_back(generic("qel_snmp_grp_links",
                        biLinkColumns("qel_snmp_groups", "qel_snmp_query"),
                        {kLinkSrc, kLinkDest, kBiSrc, kBiDest}));
    // Shared by both pool kinds, whose "_relay_links" tables point here. SRC_PK and SRC_TABLE are
    // untagged, so no type map names them, yet they are indexed together as the pair that
    // identifies a row of some other table.
    t.push_back(generic("qel_address",
                        {col("ADDR", T::dbTypeIPAddress()), plain("SRC_PK", "INTEGER"),
                         plain("SRC_TABLE", kText)},
                        {{"src", "SRC_PK, SRC_TABLE"}, {"addr", "ADDR"}}));
}

// The DHCP tables; "(n)" columns only in the network variants.
Columns bindingColumns(bool network) {
    // The order of this list is the order in which the columns are described, so an insertion in
    // the middle shifts those after it.
    Columns c = join(firstClass(true),
                     {col("BOOT_PROTO", T::dbTypeBootProto()), col("FIXED", T::dbTypeBool()),
                      col("TID_TYPE", T::dbTypeUInt32()), col("TID", T::dbTypeString()),
                      col("RELAY", T::dbTypeIPAddress()), col("IPADDR", T::dbTypeIPAddress()),
                      col("OPTIONS", T::dbTypeCObject()), col("LEASE_COMMIT", T::dbTypeTimeStamp()),
                      col("LEASE_EXPIRE", T::dbTypeTimeStamp()), col("POOL_OID", T::dbTypeLong()),
                      col("POLICIES", T::dbTypeString(), kLongText)});
    // An address needs no length, but a network is identified by its address and prefix length
    // together, so only that variant has the column.
    if (network)
        c.push_back(col("PREFIX_LEN", T::dbTypeUInt32()));
    return join(c, {col("BINDINGS_COUNT", T::dbTypeULong()), col("TID_COUNT", T::dbTypeULong()),
                    col("CLIENT_ID", T::dbTypeHexStore()), col("IATYPE", T::dbTypeUInt32()),
                    col("IAID", T::dbTypeUInt32()), plain("LEASE_DURATION", "BIGINT"),
                    plain("ACCOUNT_OID", "INTEGER")});
}
// Offers have no SECURED_REF, unlike bindings. Their IATYPE and IAID are plain BIGINT, the same
// SQL type that sqlOf() gives the tagged ones in bindingColumns(), so the columns of the two
// tables compare without conversion.
Columns pendingColumns(bool network) {
    Columns c = join(firstClass(false),
                     {col("RELAY", T::dbTypeIPAddress()), col("IPADDR", T::dbTypeIPAddress()),
                      col("POOL_OID", T::dbTypeLong()), col("OFFER_TIME", T::dbTypeTimeStamp())});
    if (network)
        c.push_back(col("PREFIX_LEN", T::dbTypeUInt32()));
    // The DHCPv6 offers name their client by DUID, IAID and IA type.
    return join(c, {col("CLIENT_ID", T::dbTypeHexStore()), plain("IATYPE", "BIGINT"),
                    plain("IAID", "BIGINT")});
}
Columns poolColumns(bool network) {
    Columns c = join(firstClass(true),
                     {col("ENABLED", T::dbTypeBool()), col("ALLOW", T::dbTypeExpr()),
                      col("DENY", T::dbTypeExpr()), col("POLICIES", T::dbTypeString(), kLongText),
                      col("PREFIX", T::dbTypeIPAddress()), col("PREFIX_LEN", T::dbTypeUInt32())});
    // In the other column makers PREFIX_LEN marks the network variant. Here both variants already
    // have it, beside the pool's PREFIX, and the network pools add this second length.
    if (network)
        c.push_back(col("SUB_PREFIX_LEN", T::dbTypeUInt32()));
    // The range record, the two link collections with their selection texts, NAME unique.
    return join(c, {col("PREF_LT", T::dbTypeUInt32()), col("VALID_LT", T::dbTypeUInt32()),
                    col("SESSION_ID", T::dbTypeInt32()), col("OPTIONS", T::dbTypeCObject()),
                    col("NAME", T::dbTypeString()), col("WEIGHT", T::dbTypeUInt32()),
                    col("DESCRIPTION", T::dbTypeString(), kLongText),
                    ref("ADDR_RANGE", "dhcp_address_range"), plain("XRANGE", "INTEGER"),
                    col("XRANGE_SC", T::dbTypeString(), kLongText), plain("RELAY", "INTEGER"),
                    col("RELAY_SC", T::dbTypeString(), kLongText)});
}
// These rows carry no SECURED_REF. BOOT_PROTO is tagged as text here and with its own type in
// bindingColumns(), but it is VARCHAR(64) in both.
Columns failoverBindingColumns(bool network) {
    const std::string& t = T::dbTypeTimeStamp();
    // Two columns differ between the variants in their tags only. DESIRED_LEASE_EXP_TIME is BIGINT
    // either way, but untagged for networks. ORPHANED passes SMALLINT explicitly, since the long
    // tag alone would make it INTEGER for networks and leave the two tables unlike.
    Columns c = join(firstClass(false),
                     {col("IPADDR", T::dbTypeIPAddress()), col("ACK_POTENTIAL_EXP_TIME", t),
                      col("LEASE_EXPIRE_TIME", t),
                      col("UPDATE_STATUS", T::dbTypeString(), "VARCHAR(64)"),
                      col("SESSION_ID", T::dbTypeInt32()), col("RCV_POTENTIAL_EXP_TIME", t),
                      col("SND_POTENTIAL_EXP_TIME", t),
                      network ? plain("DESIRED_LEASE_EXP_TIME", "BIGINT")
                              : col("DESIRED_LEASE_EXP_TIME", t),
                      col("STATE_START_TIME", t), col("CLIENT_LAST_TRANS_TIME", t),
                      col("STATE", T::dbTypeString()), col("REQUEST", T::dbTypeString()),
                      col("ACCOUNT_OID", T::dbTypeLong()),
                      col("ORPHANED", network ? T::dbTypeLong() : T::dbTypeBool(), "SMALLINT"),
                      col("FIXED", T::dbTypeBool()), col("TID_TYPE", T::dbTypeUInt32()),
                      col("TID", T::dbTypeString()),
                      col("BOOT_PROTO", T::dbTypeString(), "VARCHAR(64)"),
                      col("UNDERLYING_OID", T::dbTypeLong()), col("POOL_OID", T::dbTypeLong()),
                      col("RELAY", T::dbTypeIPAddress()), col("OPTIONS", T::dbTypeCObject())});
    if (network)
        c.push_back(col("PREFIX_LEN", T::dbTypeUInt32()));
    return join(c, {col("CLIENT_ID", T::dbTypeHexStore()), col("IATYPE", T::dbTypeUInt32()),
                    col("IAID", T::dbTypeUInt32())});
}

void dhcpTables(std::vector<CPrstTableSchema>& t) {
    // Three of these begin with POOL_OID and differ in the order they give a pool's rows: by PK,
    // by OID or by lease expiry. The index on LEASE_EXPIRE alone serves expiry searches that name
    // no pool. Both binding tables share the list, as index names include the table's.
    const Indexes bindings = {kOid,
                              lookup("ippk", "IPADDR"),
                              lookup("cidpk", "CLIENT_ID"),
                              lookup("tidpk", "TID, TID_TYPE"),
                              lookup("poolpk", "POOL_OID"),
                              {"pooloid", "POOL_OID, OID"},
                              {"expire", "LEASE_EXPIRE"},
                              {"poolexp", "POOL_OID, LEASE_EXPIRE"}};
    t.push_back(dhcp("dhcp_abindings", bindingColumns(false), bindings));
    t.push_back(dhcp("dhcp_nbindings", bindingColumns(true), bindings));
    // OFFER_TIME is indexed by itself, so offers of a given age are found across all pools without
    // a scan.
    const Indexes pendings = {kOid, lookup("cidpk", "CLIENT_ID"), lookup("poolpk", "POOL_OID"),
                              {"offer", "OFFER_TIME"}};
    t.push_back(dhcp("dhcp_apendings", pendingColumns(false), pendings));
    t.push_back(dhcp("dhcp_npendings", pendingColumns(true), pendings));
    // PKT keeps its hex tag but is stored as a BLOB instead of the VARCHAR(1024) the tag would
    // give. Firebird cannot index a BLOB, so a packet is found by its unique PKT_KEY or by one of
    // the separate id columns, each with its own index.
    t.push_back(dhcp("dhcp_pkts",
                     join(firstClass(true),
                          {col("PKT_TYPE", T::dbTypeString()), col("PKT", T::dbTypeHexStore(), kBlob),
                           col("PRIMARY_ID", T::dbTypeHexStore()),
                           col("SECONDARY_ID", T::dbTypeHexStore()), col("RID", T::dbTypeHexStore()),
                           col("CID", T::dbTypeHexStore()), col("SID", T::dbTypeString()),
                           plain("ACCOUNT_OID", "INTEGER"),
                           col("PKT_KEY", T::dbTypeString(), "VARCHAR(40)")}),
                     {kOid, {"key", "PKT_KEY", true}, lookup("pidpk", "PRIMARY_ID"),
                      lookup("sidpk", "SECONDARY_ID"), lookup("ridpk", "RID"),
                      lookup("cidpk", "CID"), lookup("subpk", "SID")}));
    // Part of an option's description is in a row of dhcp_element_attr, reached through
    // ELEMENT_ATTR_REF, which is why CPrstOptionAttributes lists both tables. NAME is indexed but
    // not unique, so a look-up by name has to expect several rows.
    t.push_back(dhcp("dhcp_option_attr",
                     join(firstClass(true),
                          {col("NAME", T::dbTypeString()), col("OCLASS", T::dbTypeString()),
                           col("USER_DEFINABLE", T::dbTypeCObject()),
                           col("DATA_TYPE", T::dbTypeCObject()),
                           col("INPUT_ENCODING", T::dbTypeInt32()),
                           col("OUTPUT_ENCODING", T::dbTypeInt32()),
                           col("FIXED_OFFSETS", T::dbTypeCObject()),
                           col("TAGPATH", T::dbTypeCObject()),
                           col("CONTEXT_VENDORID", T::dbTypeString()),
                           col("VENDOR_ID", T::dbTypeCObject()), col("VENDOR_ORO", T::dbTypeBool()),
                           plain("DESCRIPTION", kLongText), plain("MAX_INSTANCES", "INTEGER"),
                           ref("ELEMENT_ATTR_REF", "dhcp_element_attr"),
                           col("DEFAULT_VALUE", T::dbTypeString(), kLongText)}),
                     {kOid, kName}));
    t.push_back(dhcp("dhcp_element_attr",
                     {col("ARRAYED", T::dbTypeBool()), col("SIGNED", T::dbTypeBool()),
                      col("NULL_TERMINATED", T::dbTypeBool()), col("MIN_VALUE", T::dbTypeInt32()),
                      col("MAX_VALUE", T::dbTypeInt32()), col("UNITS", T::dbTypeString()),
                      plain("LEN_PREFIX_WIDTH", "INTEGER"), plain("SUBTAG_WIDTH", "INTEGER"),
                      plain("SUBLEN_WIDTH", "INTEGER"), plain("SUBTYPE_WIDTH", "INTEGER")},
                     {}));
    // VCLASS is indexed without being unique, so one vendor class may have several rows.
    t.push_back(dhcp("dhcp_vendor_attr",
                     join(firstClass(true),
                          {col("VID", T::dbTypeCObject()), col("VCLASS", T::dbTypeString()),
                           col("VNAME", T::dbTypeString()),
                           col("DESCRIPTION", T::dbTypeString(), kLongText)}),
                     {kOid, lookup("vclasspk", "VCLASS")}));
    // The name is unique within one table only. An address pool and a network pool may share a
    // name, as may pools of the two families, because each of these has a table of its own.
    const CPrstTableSchema::Index uniqueName{"name", "NAME", true};
    const Indexes pools = {kOid, uniqueName, lookup("sesspk", "SESSION_ID"),
                           lookup("prefpk", "PREFIX")};
    // Whether an address pool's range holds an address looks the range's pools up by the
    // range: without an index each range that holds it reads every pool.
    Indexes addressPools = pools;
    // Added to a copy, so that the network pools below keep the shorter list.
    addressPools.push_back(lookup("rangepk", "ADDR_RANGE"));
    t.push_back(dhcp("dhcp_apools", poolColumns(false), addressPools));
    t.push_back(dhcp("dhcp_npools", poolColumns(true), pools));
    // Each pool table gets two link tables, for its excluded ranges and its relay addresses. The
    // base and suffix given here have to match the "base|suffix" keys in useList(), for example
    // "dhcp_apools|_exc_links", or the look-up there throws.
    for (const char* pool : {"dhcp_apools", "dhcp_npools"}) {
        t.push_back(dhcp(pool, linkColumns(pool, "dhcp_exc_addr_range", CPrstNames::destSeqKey()),
                         {kLinkSrc}, Folder::database, "_exc_links"));
        t.push_back(dhcp(pool, linkColumns(pool, "qel_address", CPrstNames::destSeqKey()),
                         {kLinkSrc}, Folder::database, "_relay_links"));
    }
    // Made with generic(), so one pair of range tables serves the address and network pools of
    // both families.
    for (const char* range : {"dhcp_address_range", "dhcp_exc_addr_range"})
        t.push_back(generic(range, {col("START_IP", T::dbTypeIPAddress()),
                                    col("STOP_IP", T::dbTypeIPAddress())}));
    // Address and network pool marks keep a table each, so that their ids never collide.
    for (const char* marks : {"dhcp_apool_marks", "dhcp_npool_marks"})
        t.push_back(dhcp(marks,
                         join(firstClass(true), {col("MARK", T::dbTypeIPAddress()),
                                                 col("POOL_OID", T::dbTypeLong())}),
                         {kOid, lookup("poolpk", "POOL_OID")}));
    t.push_back(dhcp("dhcp_policies",
                     join(firstClass(true),
                          {col("NAME", T::dbTypeString()), col("ENFORCE", T::dbTypeBool()),
                           col("DESCRIPTION", T::dbTypeString(), kLongText),
                           col("OPTIONS", T::dbTypeCObject())}),
                     {kOid, {"name", "NAME", true}}));
    // Two indexes hold the same two columns in opposite order. The one starting with IPADDR finds
    // an address within a session, while the one starting with SESSION_ID runs through all the
    // addresses of one session in order.
    const Indexes failover = {kOid,
                              lookup("ippk", "IPADDR"),
                              lookup("ipsesspk", "IPADDR, SESSION_ID"),
                              {"sessip", "SESSION_ID, IPADDR"},
                              lookup("ulpk", "UNDERLYING_OID"),
                              lookup("poolpk", "POOL_OID")};
    // The storage folder makes appendProxyArgs() pair these tables with the storage path, while
    // the ordinary binding tables above stay with the database path.
    t.push_back(dhcp("dhcp_afbindings", failoverBindingColumns(false), failover, Folder::storage));
    t.push_back(dhcp("dhcp_nfbindings", failoverBindingColumns(true), failover, Folder::storage));
    // Despite its "qel_" prefix this is a per-family table, so each family has its own rules;
    // qel_fail_peer below is made the same way.
    t.push_back(dhcp("qel_rule",
                     join(firstClass(true),
                          {col("CONDITION", T::dbTypeString(), kLongText),
                           col("DOMAINS_RESULT", T::dbTypeString(), kLongText),
                           col("ROLES_RESULT", T::dbTypeString(), kLongText),
                           col("PRI", T::dbTypeLong()),
                           col("DESCRIPTION", T::dbTypeString(), kLongText),
                           col("PERSIST", T::dbTypeBool())}),
                     {kOid}, Folder::storage));
    // TARGET is unique, so a target has at most one replication peer record. The table is shared
    // by the families, unlike that of the failover peers.
    t.push_back(generic("qel_rep_peers",
                        join(firstClass(true),
                             {col("DESCRIPTION", T::dbTypeString(), kLongText),
                              col("TARGET", T::dbTypeString()), col("LOG_DIR", T::dbTypeString()),
                              col("CONSOLE_USER", T::dbTypeString()),
                              col("CONSOLE_PASS", T::dbTypeString(), "VARCHAR(512)"),
                              col("CLASSES", T::dbTypeString(), kLongText),
                              col("ENABLED", T::dbTypeBool()), plain("HBMONITOR", kText)}),
                        {kOid, {"target", "TARGET", true}}, Folder::storage));
    // The last changes of replicated objects a host remembers (CPrstLastChanges); no record
    // class maps it.
    t.push_back(generic("qel_sync_changes",
                        {plain("RCLASS", "VARCHAR(64)"), plain("FAMILY", "SMALLINT"),
                         plain("QTEXT", kLongText), plain("CHANGE_TIME", "BIGINT"),
                         plain("SERVER", "INTEGER"), plain("DELETED", "SMALLINT")},
                        {lookup("query", "RCLASS, FAMILY, QTEXT"), {"time", "CHANGE_TIME"}}));
    // MCLT and DISCONNECT_TIMEOUT go through the time stamp tag and so become BIGINT. The two
    // unsigned short columns become INTEGER, because values above 32767 would not fit SMALLINT.
    t.push_back(dhcp("qel_fail_peer",
                     join(firstClass(true),
                          {col("DESCRIPTION", T::dbTypeString(), kLongText),
                           col("SESSION_ID", T::dbTypeInt32()),
                           col("FAILOVER_ROLE", T::dbTypeShort()), col("TARGET", T::dbTypeString()),
                           col("ENABLED", T::dbTypeBool()), col("MCLT", T::dbTypeTimeStamp()),
                           col("DISCONNECT_TIMEOUT", T::dbTypeTimeStamp()),
                           col("CONNECT_ATTEMPTS", T::dbTypeUShort()),
                           col("BACKUP_PERCENTAGE", T::dbTypeUShort())}),
                     {kOid, lookup("sesspk", "SESSION_ID")}, Folder::storage));
}

using UseList = std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>>;

// Class name to its tables ("base" or "base|suffix") and argument sets, in append order.
const UseList& useList() {
    // One table may serve several classes, as qel_query_grp_links does for queries and groups. The
    // four security tables stand only under CPrstSecuredObjectImpl and are not repeated for the
    // secured classes. A class should have one entry: a second would be merged into the first by
    // useMap() but repeated by classNames().
    static const UseList list = {
        {"CPrstSecuredObjectImpl",
         {{"qel_domain_id", 0}, {"qel_domain_mships", 0}, {"qel_secured_object", 0},
          {"qel_domain_mships_links", 0}}},
        {"CPrstDeviceAccount", {{"qel_accounts", 0}}},
        {"CPrstUserAccount", {{"qel_user_accounts", 0}}},
        {"CPrstDomain", {{"qel_domains", 0}, {"qel_domain_name_id", 0}, {"qel_bi_domgrp_links", 0}}},
        {"CPrstDomainGroup", {{"qel_domain_groups", 0}, {"qel_bi_domgrp_links", 0}}},
        {"CPrstDeviceAccessControl", {{"qel_access_control", 0}}},
        {"CPrstUserAccessControl", {{"qel_user_access_control", 0}}},
        {"CPrstKeyValue", {{"qel_keyvalues", 0}}},
        {"CPrstSQLQuery",
         {{"qel_sql_query", 0}, {"qel_sql_arg", 0}, {"qel_sql_arg_links", 0}, {"qel_sql_target", 0},
          {"qel_sql_target_links", 0}, {"qel_query_grp_links", 0}}},
        {"CPrstSQLQueryGroup", {{"qel_query_groups", 0}, {"qel_query_grp_links", 0}}},
        {"CPrstSNMPQuery", {{"qel_snmp_query", 0}, {"qel_snmp_query", 1}, {"qel_snmp_grp_links", 0}}},
        {"CPrstSNMPQueryGroup", {{"qel_snmp_groups", 0}, {"qel_snmp_grp_links", 0}}},
        {"CPrstCapability", {{"qel_capability", 0}}},
        {"CPrstRole", {{"qel_roles", 0}, {"qel_role_links", 0}}},
        {"CPrstAddressBinding", {{"dhcp_abindings", 0}}},
        {"CPrstNetworkBinding", {{"dhcp_nbindings", 0}}},
        {"CPrstAddressPending", {{"dhcp_apendings", 0}}},
        {"CPrstNetworkPending", {{"dhcp_npendings", 0}}},
        {"CPrstPkt", {{"dhcp_pkts", 0}}},
        {"CPrstOptionAttributes", {{"dhcp_option_attr", 0}, {"dhcp_element_attr", 0}}},
        {"CPrstVendorAttributes", {{"dhcp_vendor_attr", 0}}},
        {"CPrstAddressPool",
         {{"dhcp_apools", 0}, {"dhcp_apools|_exc_links", 0}, {"dhcp_address_range", 0},
          {"dhcp_apools|_relay_links", 0}, {"qel_address", 0}, {"dhcp_exc_addr_range", 0}}},
        {"CPrstNetworkPool",
         {{"dhcp_npools", 0}, {"dhcp_npools|_exc_links", 0}, {"dhcp_address_range", 0},
          {"dhcp_npools|_relay_links", 0}, {"qel_address", 0}, {"dhcp_exc_addr_range", 0}}},
        {"CPrstAPoolMark", {{"dhcp_apool_marks", 0}}},
        {"CPrstNPoolMark", {{"dhcp_npool_marks", 0}}},
        {"CPolicyRecord", {{"dhcp_policies", 0}}},
        {"CPrstFAddressBinding", {{"dhcp_afbindings", 0}}},
        {"CPrstFNetworkBinding", {{"dhcp_nfbindings", 0}}},
        {"CPrstRule", {{"qel_rule", 0}}},
        {"CPrstReplicatePeer", {{"qel_rep_peers", 0}}},
        {"CPrstFailoverPeer", {{"qel_fail_peer", 0}}},
    };
    return list;
}

// Resolves the names once, on the first call, which also builds tables() by way of table(). An
// unknown table name throws out of the initialiser; the map then counts as unbuilt, and the next
// call tries again.
const std::map<std::string, std::vector<CPrstSchemas::Use>>& useMap() {
    static const std::map<std::string, std::vector<CPrstSchemas::Use>> map = [] {
        std::map<std::string, std::vector<CPrstSchemas::Use>> m;
        for (const auto& [className, tables] : useList()) {
            auto& uses = m[className];
            for (const auto& [key, set] : tables) {
                // For "dhcp_apools|_exc_links" the bar is at index 11, which gives the base
                // "dhcp_apools" and the suffix "_exc_links". Without a bar, find() returns npos,
                // substr(0, npos) takes the whole key, and the suffix is empty.
                const size_t bar = key.find('|');
                const std::string base = key.substr(0, bar);
                const std::string suffix = bar == std::string::npos ? "" : key.substr(bar + 1);
                // Stores the address of an element of the static vector in tables(), not a copy.
                // It stays valid because that vector is complete before its reference is first
                // returned and is const from then on.
                uses.push_back({&CPrstSchemas::table(base, suffix), set});
            }
        }
        return m;
    }();
    return map;
}

} // namespace

// The list is filled completely before callers see it, since push_back may move the elements while
// it grows. genericTables() and dhcpTables() must not call table() or tables() themselves:
// re-entering the initialisation of a local static is undefined.
const std::vector<CPrstTableSchema>& CPrstSchemas::tables() {
    static const std::vector<CPrstTableSchema> tables = [] {
        std::vector<CPrstTableSchema> t;
        genericTables(t);
        dhcpTables(t);
        return t;
    }();
    return tables;
}

// A per-family table appears in ddl() once for each entry here, so a new family adds a copy of
// each of those tables.
const std::vector<std::string>& CPrstSchemas::families() {
    static const std::vector<std::string> families = {"4", "6"};
    return families;
}

// Base and suffix are compared separately: ("dhcp_apools", "_exc_links") finds the link table,
// while the joined name given as a base matches nothing and throws. If two descriptions had the
// same base and suffix, the first would win. The search is linear, but useMap() keeps its results.
const CPrstTableSchema& CPrstSchemas::table(const std::string& base, const std::string& suffix) {
    for (const CPrstTableSchema& t : tables())
        if (t.base() == base && t.suffix() == suffix)
            return t;
    QEL_THROW_STATIC(CPrstException<14>, "CPrstSchemas::table",
                     CMessage("Cannot find table '%1'.") << base + suffix,
                     CMessage("No such table."));
}

// A class without an entry gets a shared empty list rather than an exception, unlike an unknown
// table in table(). Either reference stays valid until the program ends.
const std::vector<CPrstSchemas::Use>& CPrstSchemas::uses(const std::string& className) {
    static const std::vector<Use> none;
    const auto found = useMap().find(className);
    return found == useMap().end() ? none : found->second;
}

// Reads useList() rather than useMap(), because the map would return the names sorted instead of
// in the order they are listed.
const std::deque<std::string>& CPrstSchemas::classNames() {
    static const std::deque<std::string> names = [] {
        std::deque<std::string> n;
        for (const auto& entry : useList())
            n.push_back(entry.first);
        return n;
    }();
    return names;
}

// Appends to what `arguments` already holds. CPrstSQLQueryGroup, for example, adds two entries,
// qel_query_groups and then qel_query_grp_links, both with the database path, while
// CPrstCapability adds one with the storage path. For an unknown class nothing is added and the
// result is false.
bool CPrstSchemas::appendProxyArgs(const std::string& className, const std::string& family,
                                   const std::string& databasePath,
                                   const std::string& storagePath, CPrstDBSession* session,
                                   std::vector<CPrstProxyArgs>& arguments) {
    const std::vector<Use>& found = uses(className);
    for (const Use& use : found)
        arguments.emplace_back(use.table->folder() == CPrstTableSchema::Folder::storage
                                   ? storagePath
                                   : databasePath,
                               use.table->name(family), use.table->typeMap(use.set), session);
    return !found.empty();
}

std::string CPrstSchemas::ddl() {
    std::string text;
    // The foreign-key rows are collected apart from the table text and appended at the end, so
    // that the INSERT statements follow the DDL of all the tables. QEL_FOREIGN_KEYS is not one of
    // tables(), so it has to exist before these rows are run.
    std::string keys;
    // A single empty family name lets a shared table pass through the same loop exactly once.
    const std::vector<std::string> once{""};
    for (const CPrstTableSchema& t : tables()) {
        // Both branches are const vectors of the same type, so the loop refers to one of them
        // directly and copies neither.
        for (const std::string& family : t.perFamily() ? families() : once) {
            text += t.ddl(family) + "\n";
            for (const CPrstColumnSchema& column : t.columns()) {
                // Only columns made by ref() name a table; link collections and plain numbers such
                // as POOL_OID produce no foreign-key row.
                if (column.refersTo().empty())
                    continue;
                // The target is named with the family of the referring table, so the "4" copy of a
                // link table refers to the "4" copy of its pool table. Shared tables are walked
                // with the empty family and so should refer only to shared tables, as those above
                // do.
                const CPrstTableSchema& to = table(column.refersTo());
                // The secured objects, for instance, yield a row with DOM_MEMBERSHIPS_REF as the
                // field and qel_domain_mships as the destination. The names are put between the
                // quotes unescaped, so a table or column name must not contain a quote.
                keys += "INSERT INTO QEL_FOREIGN_KEYS (SRC_TABLE, SRC_FIELD, DEST_TABLE) VALUES ('" +
                        t.name(family) + "', '" + column.name() + "', '" + to.name(family) +
                        "');\n";
            }
        }
    }
    return text + keys;
}

} // namespace qel
