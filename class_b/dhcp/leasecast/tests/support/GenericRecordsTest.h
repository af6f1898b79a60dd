// class_b/dhcp/leasecast/tests/support/GenericRecordsTest.h
#pragma once
// Key/value records and device accounts on the host's Firebird plug-in, on a session of the
// generic initializer, with the statements that find them by id and by natural key.
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/tests/support/DomainTestSupport.h"
#include "class_a/prst_generic/tests/support/GenericSessionTest.h"

#include <memory>
#include <string>

namespace leasecast::test {

class GenericRecordsTest : public qel::test::GenericSessionTest {
protected:
    GenericRecordsTest() {
        _dir.write("sql_statements.spec",
                   "spec_name=s\n\n"
                   "name=generic.oid\ngroup=all\narg_names=OID\narg_types=[__DB_TYPE_LONG__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE OID = ?\ncursor_num=1\n\n"
                   "name=device_account.name_class\ngroup=all\narg_names=NAME,ACLASS\n"
                   "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? AND ACLASS = ? ORDER BY PK\n"
                   "cursor_num=2\n\n"
                   "name=keyvalue.class_subclass_key\ngroup=all\narg_names=KCLASS,SUBCLASS,KKEY\n"
                   "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE KCLASS = ? AND COALESCE(SUBCLASS, "
                   "'') = COALESCE(CAST(? AS VARCHAR(255)), '') AND KKEY = ? ORDER BY PK\n"
                   "cursor_num=3\n\n");
        // Read (and kept) by the first who asks for the storage path.
        set("system.storage.path", _dir.path());
    }
    void SetUp() override {
        GenericSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        openSession(
            {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue", "CPrstDeviceAccount"});
    }
    int32_t storedKeyValue(const std::string& text) {
        std::unique_ptr<qel::CPrstKeyValue> made(
            qel::CPrstUserClassFactory<qel::CPrstKeyValue>(session()).createNew(
                qel::CPrstKeyValue::prstClassName(), qel::CPrstKeyValue::keyValuesTable(), 0,
                new qel::CPrstKeyValue(&_context)));
        made->string(text);
        made->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return made->oid();
    }
    int32_t storedAccount(const std::string& text) {
        std::unique_ptr<qel::CPrstAccount> made(
            qel::CPrstUserClassFactory<qel::CPrstAccount>(session()).createNew(
                "CPrstDeviceAccount", "qel_accounts", 0, new qel::CPrstDeviceAccount(&_context)));
        made->string(text);
        made->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return made->oid();
    }
};

} // namespace leasecast::test
