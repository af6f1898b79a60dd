// class_a/oodb_persistence/tests/LinkFirebirdSupport.h
#pragma once
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/tests/LinkTestClasses.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/oodb_persistence/tests/IsqlScript.h"
#include "class_a/oodb_persistence/tests/support/PluginDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

#ifdef QEL_DB_PLUGIN
inline const char* linkTestPlugin() {
    return QEL_DB_PLUGIN;
}
inline const char* linkTestIsql() {
    return QEL_ISQL;
}
#else
inline const char* linkTestPlugin() {
    return nullptr;
}
inline const char* linkTestIsql() {
    return nullptr;
}
#endif

/// The columns every link table has.
inline std::string linkTableColumns() {
    return "PK INTEGER NOT NULL PRIMARY KEY, SRC_ATTR_REF INTEGER, SRC_ATTR_REF_CL VARCHAR(255), "
           "SRC_ATTR_NAME VARCHAR(255), DEST_ATTR_REF INTEGER, DEST_ATTR_REF_CL VARCHAR(255), "
           "DEST_ATTR_NAME VARCHAR(255), DEST_SEQ_KEY BIGINT, DEST_NAME_KEY VARCHAR(255)";
}

/// The link tests' schema.
inline std::string linkTestTables() {
    const std::string links = linkTableColumns();
    return "CREATE TABLE lk_owner (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64), "
           "ORDERED INTEGER, NAMED INTEGER, GROUPS INTEGER);\n"
           "CREATE SEQUENCE lk_owner;\n"
           "CREATE TABLE lk_item (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64));\n"
           "CREATE SEQUENCE lk_item;\n"
           "CREATE TABLE lk_group (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64), "
           "MEMBERS INTEGER);\n"
           "CREATE SEQUENCE lk_group;\n"
           "CREATE TABLE lk_ordered_links (" + links + ");\n"
           "CREATE SEQUENCE lk_ordered_links;\n"
           "CREATE TABLE lk_named_links (" + links + ");\n"
           "CREATE SEQUENCE lk_named_links;\n"
           "CREATE TABLE lk_bi_links (" + links +
           ", BI_SRC_REF INTEGER, BI_SRC_REF_CL VARCHAR(255), BI_DEST_REF INTEGER, "
           "BI_DEST_REF_CL VARCHAR(255), DEST_EXT_SEQ_KEY BIGINT);\n"
           "CREATE SEQUENCE lk_bi_links;\n"
           "INSERT INTO QEL_FOREIGN_KEYS VALUES ('lk_ordered_links', 'SRC_ATTR_REF', 'lk_owner', "
           "'PK', 0);\n"
           "INSERT INTO QEL_FOREIGN_KEYS VALUES ('lk_ordered_links', 'DEST_ATTR_REF', 'lk_item', "
           "'PK', 0);\n"
           "INSERT INTO QEL_FOREIGN_KEYS VALUES ('lk_named_links', 'SRC_ATTR_REF', 'lk_owner', "
           "'PK', 0);\n"
           "INSERT INTO QEL_FOREIGN_KEYS VALUES ('lk_named_links', 'DEST_ATTR_REF', 'lk_item', "
           "'PK', 0);\n"
           "INSERT INTO QEL_FOREIGN_KEYS VALUES ('lk_bi_links', 'BI_SRC_REF', 'lk_group', "
           "'PK', 0);\n"
           "INSERT INTO QEL_FOREIGN_KEYS VALUES ('lk_bi_links', 'BI_DEST_REF', 'lk_owner', "
           "'PK', 0);\n"
           "COMMIT;\n"
           "CREATE EXCEPTION lk_refused 'refused';\n"
           "SET TERM ^ ;\n"
           "CREATE TRIGGER lk_ordered_links_bd FOR lk_ordered_links BEFORE DELETE AS BEGIN "
           "IF (OLD.DEST_SEQ_KEY = 666) THEN EXCEPTION lk_refused; END^\n"
           "SET TERM ; ^\n"
           "COMMIT;\n";
}

/// A row of a link table written behind the persistence layer's back.
inline std::string linkRowInsert(const std::string& table, const std::string& columns,
                                 const std::string& values) {
    return "INSERT INTO " + table + " (PK, " + columns + ") VALUES (NEXT VALUE FOR " + table +
           ", " + values + ");\nCOMMIT;";
}

/// The named statements that select link rows.
inline std::string linkTestStatements() {
    return "spec_name=s\n\n"
           "name=generic.count\ngroup=all\narg_names=\narg_types=\nstatement=select 1\n"
           "cursor_num=1\n\n"
           "name=link2many.src.ref_name\ngroup=links\narg_names=SRC_ATTR_NAME,SRC_ATTR_REF\n"
           "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE SRC_ATTR_NAME = ? AND SRC_ATTR_REF = ? "
           "ORDER BY PK\ncursor_num=2\n\n"
           "name=bilink.src.ref_name\ngroup=links\narg_names=SRC_ATTR_NAME,BI_SRC_REF\n"
           "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE SRC_ATTR_NAME = ? AND BI_SRC_REF = ? "
           "ORDER BY PK\ncursor_num=3\n\n"
           "name=bilink.dest.ref_name\ngroup=links\narg_names=DEST_ATTR_NAME,BI_DEST_REF\n"
           "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE DEST_ATTR_NAME = ? AND BI_DEST_REF = ? "
           "ORDER BY PK\ncursor_num=4\n\n";
}

/// The declared column types of a link test table.
inline CDBTypeStringMap linkDeclaredTypes(const std::string& table) {
    CDBTypeStringMap types;
    for (const char* column : {"ORDERED_SC", "NAMED_SC", "GROUPS_SC"})
        if (table == ownerTable())
            types[column] = CDBFieldType::dbTypeString();
    if (table == groupTable())
        types["MEMBERS_SC"] = CDBFieldType::dbTypeString();
    return types;
}

/// One persistence set-up on the database over the link test tables, with the link classes
/// registered.
struct LinkPersistence {
    explicit LinkPersistence(CMasterController* master)
        : meta(std::make_unique<TestMetaFactory>(master)) {
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table :
             {ownerTable(), itemTable(), groupTable(), orderedLinks(), namedLinks(), biLinks()})
            arguments.emplace_back(master->databasePath(), table, linkDeclaredTypes(table),
                                   root.get());
        meta->createAbstractFactory(arguments, {}, 0, root.get());
        registerLinkTestClasses(root.get());
    }
    ~LinkPersistence() {
        meta->releaseAbstractFactory();
        root->close();
    }
    CPrstDBSession* session() const { return root.get(); }

    std::unique_ptr<TestMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;
};

/// The Firebird plug-in loaded as the host loads it, a database with the link test tables,
/// and plain SQL through isql (another process) to count what was stored.
class LinkFirebirdTest : public PersistenceTest {
protected:
    void SetUp() override {
        if (linkTestPlugin() == nullptr)
            GTEST_SKIP() << "the Firebird plug-in is not built";
        _dir.write("sql_statements.spec", linkTestStatements());
        _dir.write("sql_table_groups.spec",
                   "spec_name=g\n\ngroup=all\ntables=*\n\ngroup=links\ntables=lk_*_links\n\n");
        _database = _dir.path("prst.fdb");
        const std::string placed =
            placePluginDatabase(linkTestPlugin(), linkTestIsql(), linkTestTables(), _dir);
        ASSERT_EQ(placed, "") << placed;
        CPlugin* plugin = _master.loadPlugin(linkTestPlugin());
        ASSERT_NE(plugin, nullptr);
        CMasterController::PluginList pass{plugin};
        _master.initializePlugins(pass);
    }
    void TearDown() override {
        _setUp.reset();
        _master.unloadPlugins();
    }
    std::string isql(const std::string& script) {
        return runIsqlScript(linkTestIsql(), _database, _dir, script);
    }
    /// The one number a query answers, read with isql once this test's set-up is closed (the
    /// caller has let go of its objects), so that the other process has the database alone.
    long long count(const std::string& query) {
        _setUp.reset();
        const std::string out = isql("SET LIST ON;\nSELECT (" + query + ") AS N FROM RDB$DATABASE;");
        const size_t at = out.find("N ");
        if (at == std::string::npos) {
            ADD_FAILURE() << query << ": " << out;
            return -1;
        }
        return std::stoll(out.substr(at + 2));
    }
    LinkPersistence& setUp() {
        if (_setUp == nullptr)
            _setUp = std::make_unique<LinkPersistence>(&_master);
        return *_setUp;
    }
    CPrstDBSession* session() { return setUp().session(); }
    /// Drops the set-up (and every object of it the caller let go) and starts a new one.
    void reconnect() {
        _setUp.reset();
        setUp();
    }

    std::string _database;
    std::unique_ptr<LinkPersistence> _setUp;
};

} // namespace qel::test
