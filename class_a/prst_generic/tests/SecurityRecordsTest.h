// class_a/prst_generic/tests/SecurityRecordsTest.h
#pragma once
// Roles, capabilities, access entries and accounts on the host's Firebird plug-in, with the
// named statements they select by.
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/tests/GenericFirebirdTest.h"

#include <deque>
#include <memory>
#include <string>

namespace qel::test {

/// A record text without its "oid" and "mod_time" lines.
inline std::string withoutOidAndTime(const std::string& text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end + 1 - start);
        if (line.rfind("oid=", 0) != 0 && line.rfind("mod_time=", 0) != 0)
            kept += line;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return kept;
}

class SecurityRecordsTest : public GenericFirebirdTest {
protected:
    static std::string statement(const char* name, const char* args, const char* types,
                                 const char* sql, int cursor) {
        return std::string("name=") + name + "\ngroup=all\narg_names=" + args +
               "\narg_types=" + types + "\nstatement=" + sql +
               "\ncursor_num=" + std::to_string(cursor) + "\n\n";
    }
    static std::string statements() {
        const char* L = "[__DB_TYPE_LONG__]";
        const char* S = "[__DB_TYPE_STRING__]";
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
                         "SELECT * FROM <<TABLE>> WHERE DOMAIN_ID = ? ORDER BY PK", 8);
    }

    void SetUp() override {
        _dir.write("sql_statements.spec", statements());
        GenericFirebirdTest::SetUp();
    }
    void closeSetUps() override {
        _kept.clear();
        if (_initializer == nullptr)
            return;
        _initializer->close();
        _initializer.reset();
    }
    /// Registers the classes (after the secured-object record); a second call after isql ran
    /// opens the database again with the same classes.
    void setUpPersistence(std::deque<std::string> classes = {}) {
        if (classes.empty())
            classes = _classes;
        _classes = classes;
        classes.push_front("CPrstSecuredObjectImpl");
        _context.setController(new CPrstController(&_master));
        _initializer = std::make_unique<CPrstGenericInitializer>();
        _initializer->init(&_context, 2, 0, 30, false, classes);
    }
    CPrstDBSession* session() const { return _initializer->session(); }

    /// What isql counts; closes the session (open it again with setUpPersistence()).
    int32_t count(const std::string& table, const std::string& where = "") {
        const auto rows =
            tableRows("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
        return rows.empty() ? -1 : std::stoi(rows[0]);
    }

    /// A new object of class C (stored at level LEVEL) made through the registered name.
    template <class C, class LEVEL = C> std::unique_ptr<C> fresh(const std::string& table) {
        LEVEL* made = CPrstUserClassFactory<LEVEL>(session()).createNew(
            C::prstClassName(), table, 0, new C(&_context));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    /// The stored object of class C with the key.
    template <class C, class LEVEL = C>
    std::unique_ptr<C> load(const std::string& table, int32_t key) {
        const CPrstID id(C::prstClassName(), 0, CPrstSimpleID(table, key));
        LEVEL* made = CPrstUserClassFactory<LEVEL>(session()).create(C::prstClassName(), id,
                                                                     new C(&_context, id, true));
        return std::unique_ptr<C>(dynamic_cast<C*>(made));
    }
    CPrstContext _context{nullptr};
    std::unique_ptr<CPrstGenericInitializer> _initializer;
    std::deque<std::shared_ptr<void>> _kept;
    std::deque<std::string> _classes;
};

} // namespace qel::test
