// class_a/oodb/tests/EngineFixture.h
#pragma once
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/tests/MemoryEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

/// What one thread needs to work on the memory engine: its factories, its database proxy and
/// its session with the thread facade. Made and destroyed on that thread.
class EngineThread {
public:
    EngineThread(CDBController& controller, MemoryEngine& engine)
        : _controller(controller),
          install(std::make_unique<MemoryInstall>(*controller.abstractFactory(), engine)),
          session(std::make_unique<CDBBaseSession>(&controller)) {
        session->makeThreadFacade();
        controller.openDatabase(0, nullptr, 0, false);
    }
    ~EngineThread() {
        session.reset();
        try {
            delete _controller.closeThreadDatabaseProxy();
        } catch (const CException&) {
            // The test gave the proxy up already.
        }
        install.reset();
    }

private:
    CDBController& _controller;

public:
    std::unique_ptr<MemoryInstall> install;
    std::unique_ptr<CDBBaseSession> session;
};

/// The memory engine behind a controller whose owner logs into a waiting logger, and the
/// test thread's part of it.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
        : controller(&owner), thread(std::make_unique<EngineThread>(controller, engine)) {}
    ~EngineFixture() override {
        for (CDBAccessorI* accessor : _registered)
            if (accessor->hasTableProxy())
                accessor->unregisterThread();
        thread.reset();
    }

    /// The table's columns: a key and two values.
    static CStringMap threeColumns() {
        CStringMap fields;
        fields.set("PK", CDBFieldType::dbTypeLong());
        fields.set("NAME", CDBFieldType::dbTypeString());
        fields.set("AMOUNT", CDBFieldType::dbTypeLong());
        return fields;
    }
    /// The calling thread registered on the table (created with the three columns).
    CDBAccessorI* registeredTable(const std::string& name,
                                  const CStringMap& fields = threeColumns(),
                                  CDBBaseSession* session = nullptr) {
        CDBAccessorI* accessor = controller.accessor(name);
        accessor->registerThread(fields, session != nullptr ? session : this->session());
        _registered.push_back(accessor);
        return accessor;
    }
    /// The calling thread registered on the table, in a transaction whose current statement
    /// shows the fields.
    CDBAccessorI* tableShowing(const std::string& name, const std::vector<MemoryField*>& fields) {
        CDBAccessorI* accessor = registeredTable(name);
        CDBTableInterface* table = accessor->tableProxy()->table();
        CDBTagSpec select;
        select.setStatement("SELECT * FROM <<TABLE>>");
        table->create("ALL", select);
        auto* statement = static_cast<MemoryStatement*>(table->findStmnt("ALL"));
        for (MemoryField* field : fields)
            statement->fieldSet.set(field->name(), field);
        CDBTransParam param;
        param.setType(1);
        param.setExplicit(true);
        param.setStatement(1, "ALL");
        accessor->tableProxy()->createTransaction(param);
        return accessor;
    }
    CDBBaseSession* session() { return thread->session.get(); }
    /// Texts logged so far, from the given entry on.
    std::vector<WaitingLogger::Entry> logSince(size_t from) const {
        auto all = owner.log.entries();
        return std::vector<WaitingLogger::Entry>(all.begin() + static_cast<long>(from), all.end());
    }

    TaskController owner;
    MemoryEngine engine;
    CDBController controller;
    std::unique_ptr<EngineThread> thread;

private:
    std::vector<CDBAccessorI*> _registered;
};

} // namespace qel::test
