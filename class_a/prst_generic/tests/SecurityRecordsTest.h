// class_a/prst_generic/tests/SecurityRecordsTest.h
#pragma once
// Roles, capabilities, access entries and accounts on the host's Firebird plug-in, with the
// named statements they select by.
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/prst_generic/CPrstGenericClassNames.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/prst_generic/tests/GenericSessionSetUp.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace qel::test {

// Runs the security records against a small catalogue of its own plus a few host records. SetUp
// writes the catalogue files and prepares the database; setUpPersistence then opens a session for
// the classes a test names, and fresh, load and nameDomain work through it. Reading rows with
// count closes that session, so a test calls setUpPersistence again, without arguments, before it
// touches records once more.
class SecurityRecordsTest : public GenericFirebirdTest {
protected:
    static std::string statement(const char* name, const char* args, const char* types,
                                 const char* sql, int cursor) {
        // The closing blank line ends the record: the catalogue readers split records at "\n\n".
        // An argument-less statement such as generic.all still gets its arg_names and arg_types
        // lines, left empty.
        return std::string("name=") + name + "\ngroup=all\narg_names=" + args +
               "\narg_types=" + types + "\nstatement=" + sql +
               "\ncursor_num=" + std::to_string(cursor) + "\n\n";
    }
    static std::string statements() {
        const char* L = "[__DB_TYPE_LONG__]";
        const char* S = "[__DB_TYPE_STRING__]";
        // Each statement here has its own cursor number, 1 to 10. The domainnameid.id statement
        // folds an unsigned 32-bit argument into the signed INTEGER column: 4294967295 +
        // 2147483648 is 6442450943, masked to 2147483647, less 2147483648 gives -1, while 5 stays
        // 5. The cast to BIGINT comes first so that the sum has room beyond 32 bits.
        return "spec_name=s\n\n" +
               statement("generic.oid", "OID", L, "SELECT * FROM <<TABLE>> WHERE OID = ?", 1) +
               statement("generic.all", "", "", "SELECT * FROM <<TABLE>> ORDER BY PK", 2) +
               statement("capability.role", "ROLE_ID", L,
                         "SELECT * FROM <<TABLE>> WHERE ROLE_ID = ? ORDER BY PK", 3) +
               statement("capability.role_class", "TARGET_CLASS,ROLE_ID",
                         "[__DB_TYPE_STRING__],[__DB_TYPE_LONG__]",
                         "SELECT * FROM <<TABLE>> WHERE TARGET_CLASS = ? AND ROLE_ID = ? "
                         "ORDER BY PK",
                         4) +
               statement("device_account.name_class", "NAME,ACLASS",
                         "[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]",
                         "SELECT * FROM <<TABLE>> WHERE NAME = ? AND ACLASS = ? ORDER BY PK", 5) +
               statement("user_account.name", "NAME", S,
                         "SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK", 6) +
               statement("accesscontrol.accessid", "ACCESS_ID", L,
                         "SELECT * FROM <<TABLE>> WHERE ACCESS_ID = ? ORDER BY PK", 7) +
               statement("accesscontrol.domainid", "DOMAIN_ID", L,
                         "SELECT * FROM <<TABLE>> WHERE DOMAIN_ID = ? ORDER BY PK", 8) +
               statement("domainnameid.id", "DOMAIN_ID", "[__DB_TYPE_UINT32__]",
                         "SELECT * FROM <<TABLE>> WHERE DOMAIN_ID = CAST(BIN_AND(CAST(? AS "
                         "BIGINT) + 2147483648, 4294967295) - 2147483648 AS INTEGER) ORDER BY PK",
                         9) +
               statement("domainnameid.name", "NAME", S,
                         "SELECT * FROM <<TABLE>> WHERE NAME = ? ORDER BY PK", 10) +
               hostRecords("sql_statements.spec", "name=domain_memberships.domainid");
    }

    void SetUp() override {
        // Both files must be written before the base SetUp, which reads them and adds host
        // records. It leaves out a statement whose name line is already in the text, so the
        // versions written here win.
        _dir.write("sql_statements.spec", statements());
        _dir.write("sql_table_groups.spec",
                   _dir.read("sql_table_groups.spec") + "\n" +
                       hostRecords("sql_table_groups.spec", "group=domainmships"));
        GenericFirebirdTest::SetUp();
    }
    /// The set-up, then the classes registered by setUpPersistence; false when the set-up
    /// skipped the test or failed.
    bool setUpWith(std::deque<std::string> classes) {
        // The qualified call runs this class's SetUp even when a derived fixture overrides it, so
        // such an override can itself call setUpWith without recursing.
        SecurityRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return false;
        setUpPersistence(std::move(classes));
        return true;
    }
    void closeSetUps() override {
        // Kept objects go before the session they may have been made in. tableRows calls this
        // ahead of isql, so pointers from session() are dead after any row read.
        _kept.clear();
        _setUp.reset();
    }
    /// Registers the classes (after the secured-object record); a second call after isql ran
    /// opens the database again with the same classes.
    void setUpPersistence(std::deque<std::string> classes = {}) {
        if (classes.empty())
            classes = _classes;
        // Remembered before the secured-object class is put in front, so reopening with the stored
        // list does not add that class twice.
        _classes = classes;
        classes.push_front("CPrstSecuredObjectImpl");
        // The tables of every class named, and those of the domains, which the helpers read.
        std::vector<CPrstProxyArgs> arguments;
        // CPrstDomain joins this copy alone: its tables are described, but the class is not
        // registered unless the test named it.
        std::deque<std::string> described = classes;
        described.push_back("CPrstDomain");
        for (const std::string& name : described)
            CPrstSchemas::appendProxyArgs(name, "", _master.databasePath(), _master.storagePath(),
                                          nullptr, arguments);
        // Assignment builds the new set-up before it destroys an old one, so close an open one
        // first, as count does.
        _setUp = std::make_unique<GenericSessionSetUp>(&_master, &_context, arguments, classes);
        CPrstDBSession::ClassNames typeNames;
        // Names come from the whole class catalogue, not just the registered classes; entries
        // without a type name are passed over.
        for (const CPrstGenericClassNames::Names& n : CPrstGenericClassNames::all())
            if (!n.typeName.empty())
                typeNames.push_back(n.typeName);
        session()->setClassNames(typeNames);
    }
    // The set-up owns the session, so this needs an open one.
    CPrstDBSession* session() const { return _setUp->root.get(); }

    /// A committed name-id record: what the helpers find a domain by.
    void nameDomain(int32_t domain, const std::string& name) {
        std::unique_ptr<CPrstDomainNameID> r(
            CPrstUserClassFactory<CPrstDomainNameID>(session()).createNew(
                CPrstDomainNameID::prstClassName(), CPrstDomainNameID::domainNameIDTable(), 0,
                new CPrstDomainNameID(&_context, domain, name, true)));
        r->commit(kPrstArgument, kPrstDBMode);
    }

    /// What isql counts; closes the session (open it again with setUpPersistence()).
    int32_t count(const std::string& table, const std::string& where = "") {
        // A COUNT query yields one row with one value, so rows[0] is the bare number; -1 means
        // isql gave no row at all, which keeps it apart from a true count of 0.
        const auto rows =
            tableRows("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
        return rows.empty() ? -1 : std::stoi(rows[0]);
    }

    /// A new object of class C (stored at level LEVEL) made through the registered name.
    template <class C, class LEVEL = C> std::unique_ptr<C> fresh(const std::string& table) {
        // LEVEL is the class the factory is instantiated for, C the class of the prototype. They
        // differ when a record is stored through its base, as CPrstUserAccount is through
        // CPrstAccount; an object that is not a C comes back as null.
        LEVEL* made = CPrstUserClassFactory<LEVEL>(session()).createNew(
            C::prstClassName(), table, 0, new C(&_context));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    /// The stored object of class C with the key.
    template <class C, class LEVEL = C>
    std::unique_ptr<C> load(const std::string& table, int32_t key) {
        // The same id goes to the factory and into the prototype, so both name the same table and
        // key.
        const CPrstID id(C::prstClassName(), 0, CPrstSimpleID(table, key));
        LEVEL* made = CPrstUserClassFactory<LEVEL>(session()).create(C::prstClassName(), id,
                                                                     new C(&_context, id, true));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    CPrstContext _context{nullptr};
    std::unique_ptr<GenericSessionSetUp> _setUp;
    // Declared after _setUp and therefore destroyed before it, matching the order in closeSetUps.
    // As shared_ptr<void>, objects of unrelated classes fit in one list and each is still deleted
    // as its own type.
    std::deque<std::shared_ptr<void>> _kept;
    std::deque<std::string> _classes;
};

} // namespace qel::test
