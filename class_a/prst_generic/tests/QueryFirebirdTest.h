// class_a/prst_generic/tests/QueryFirebirdTest.h
#pragma once
// The stored queries and query groups on the host's Firebird plug-in.
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

inline const char* queryStatements() {
    return "spec_name=s\n\n"
           "name=generic.oid\ngroup=all\narg_names=OID\narg_types=[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE OID = ?\ncursor_num=1002\n\n"
           "name=query.name\ngroup=queries\narg_names=NAME\narg_types=[__DB_TYPE_STRING__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK\ncursor_num=1201\n\n"
           "name=query.arg_name\ngroup=queryargs\narg_names=NAME\n"
           "arg_types=[__DB_TYPE_STRING__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK\ncursor_num=1202\n\n"
           "name=query.target_name\ngroup=querytargets\narg_names=NAME\n"
           "arg_types=[__DB_TYPE_STRING__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK\ncursor_num=1203\n\n"
           "name=link2many.src.ref_name\ngroup=links\narg_names=SRC_ATTR_NAME,SRC_ATTR_REF\n"
           "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE SRC_ATTR_NAME = ? AND SRC_ATTR_REF = ? "
           "ORDER BY PK\ncursor_num=1204\n\n"
           "name=bilink.src.ref_name\ngroup=links\narg_names=SRC_ATTR_NAME,BI_SRC_REF\n"
           "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE SRC_ATTR_NAME = ? AND BI_SRC_REF = ? "
           "ORDER BY PK\ncursor_num=1205\n\n"
           "name=bilink.dest.ref_name\ngroup=links\narg_names=DEST_ATTR_NAME,BI_DEST_REF\n"
           "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]\n"
           "statement=SELECT * FROM <<TABLE>> WHERE DEST_ATTR_NAME = ? AND BI_DEST_REF = ? "
           "ORDER BY PK\ncursor_num=1206\n\n";
}

inline const char* queryTableGroups() {
    return "spec_name=g\n\ngroup=all\ntables=*\n\n"
           "group=queries\ntables=qel_sql_query,qel_query_groups,qel_snmp_query,qel_snmp_groups\n\n"
           "group=queryargs\ntables=qel_sql_arg\n\n"
           "group=querytargets\ntables=qel_sql_target\n\n"
           "group=links\ntables=qel_*_links\n\n";
}

/// The classes a query set-up registers.
inline CPrstGenericInitializer::ClassNames queryClassNames() {
    return {"CPrstSecuredObjectImpl", "CPrstSQLQuery", "CPrstSQLQueryGroup", "CPrstSNMPQuery",
            "CPrstSNMPQueryGroup"};
}

/// The stored record of class T with the name, read in the session.
template <class T>
CPrstUserClassPtr<T> namedIn(CPrstDBSession* session, const std::string& name) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    auto list = CPrstUserClassFactory<T>(session).fastSelect(
        T::prstClassName(), "query.name", T::queryTable(), CPrstSimpleID(T::queryTable(), -1),
        arguments, nullptr, 50, kPrstDBMode, 2);
    EXPECT_EQ(list->size(), 1u) << name;
    CPrstUserClassPtr<T> found(session);
    for (T* record : *list)
        if (found.get() == nullptr)
            found = CPrstUserClassPtr<T>(session, record);
        else
            delete record;
    return found;
}

/// A second query set-up on the same database, as another thread's session would be.
class OtherQuerySession {
public:
    explicit OtherQuerySession(CMasterController* master) {
        _context.setController(new CPrstController(master));
        _initializer.init(&_context, 2, 0, 30, false, queryClassNames());
    }
    CPrstDBSession* session() { return _initializer.session(); }
    template <class T> CPrstUserClassPtr<T> named(const std::string& name) {
        return namedIn<T>(session(), name);
    }

private:
    CPrstContext _context{nullptr};
    CPrstGenericInitializer _initializer;
};

/// A generic set-up with the query classes registered; reconnect() starts a new one, as a
/// new session of another thread would be.
class QueryFirebirdTest : public GenericFirebirdTest {
protected:
    void SetUp() override {
        // The locking look-up and the removals of the link rows are the host's own.
        _dir.write("sql_statements.spec",
                   queryStatements() + hostRecords("sql_statements.spec", "name=query.oid_lock") +
                       hostRecords("sql_statements.spec", "name=query.group_links_drop") +
                       hostRecords("sql_statements.spec", "name=query.query_links_drop"));
        _dir.write("sql_table_groups.spec",
                   queryTableGroups() +
                       hostRecords("sql_table_groups.spec", "group=querygrouplinks"));
        GenericFirebirdTest::SetUp();
        set("system.storage.path", _dir.path());
    }
    void closeSetUps() override { _initializer.reset(); }
    void setUpPersistence() {
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false, queryClassNames());
    }
    void reconnect() {
        closeSetUps();
        setUpPersistence();
    }
    CPrstDBSession* session() { return _initializer->session(); }

    /// A new record of class T, made through its registered prototype.
    template <class T> CPrstUserClassPtr<T> fresh() {
        return CPrstUserClassPtr<T>(
            session(), CPrstUserClassFactory<T>(session()).createNew(
                           T::prstClassName(), T::queryTable(), 0, new T(&_context)));
    }
    /// A new record set from the text and committed.
    template <class T> CPrstUserClassPtr<T> stored(const std::string& text) {
        CPrstUserClassPtr<T> made = fresh<T>();
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        return made;
    }
    /// The stored record of class T with the name.
    template <class T> CPrstUserClassPtr<T> named(const std::string& name) {
        return namedIn<T>(session(), name);
    }
    /// The link rows of the group class G and its query class Q as "group|query" names, read
    /// by isql.
    template <class Q, class G> std::vector<std::string> linkRows() {
        return tableRows("SELECT G.NAME, Q.NAME FROM " + G::linkTable() + " L JOIN " +
                         G::queryTable() + " G ON G.PK = L.BI_SRC_REF JOIN " + Q::queryTable() +
                         " Q ON Q.PK = L.BI_DEST_REF ORDER BY 1, 2");
    }

    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
};

} // namespace qel::test
