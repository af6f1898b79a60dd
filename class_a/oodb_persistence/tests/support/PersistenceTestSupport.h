// class_a/oodb_persistence/tests/support/PersistenceTestSupport.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

/// A database folder with the two catalogues, a master controller whose configuration names
/// it, and a database plug-in of the test's choice.
class PersistenceTest : public ::testing::Test {
protected:
    PersistenceTest() : _dir("qel-prst-core") {
        _dir.write("sql_statements.spec",
                   "spec_name=s\n\nname=generic.count\ngroup=all\narg_names=\narg_types=\n"
                   "statement=select 1\ncursor_num=1\n\n");
        _dir.write("sql_table_groups.spec",
                   "spec_name=g\n\ngroup=all\ntables=*\n\ngroup=tops\ntables=prst_t*\n\n");
        set("system.db.path", _dir.path());
        set("system.db.name", "prst");
        // A page cache of a few megabytes: with the host's default of a gigabyte, each attach
        // allocates some 60 MB of page descriptors and each flush walks them, which made that
        // most of a database test's time.
        set("system.db.cache_buffers", "2048");
        attributeJournal().clear();
    }

    void set(const std::string& key, const std::string& value) {
        _master.settings().set(key, value);
    }
    /// Makes the plug-in one the master controller has initialised.
    void addPlugin(CPlugin& plugin) {
        CMasterController::PluginList pass{&plugin};
        _master.initializePlugins(pass);
    }
    /// A plug-in whose facades are scripted ones; the last one made is `facade`.
    TestFacadePlugin& addScriptedPlugin() {
        _plugin = std::make_unique<TestFacadePlugin>([this] {
            auto made = std::make_unique<ScriptedFacade>(&deaths);
            made->columns = _columns;
            facade = made.get();
            return made;
        });
        addPlugin(*_plugin);
        return *_plugin;
    }
    /// The proxy arguments of the test tables.
    std::vector<CPrstProxyArgs> tableArguments(CPrstDBSession* root) const {
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table : {topTable(), baseTable(), simpleTable()})
            arguments.emplace_back(_master.databasePathCopy(), table, declaredTypes(table), root);
        return arguments;
    }
    /// Meta factory and open root session.
    void openRootSession() {
        meta = std::make_unique<TestMetaFactory>(&_master);
        root = meta->createSession();
        root->open(30, false);
    }
    /// Meta factory, open root session, built registry and a context on them.
    void setUpPersistence(int32_t deferred = 0) {
        openRootSession();
        meta->createAbstractFactory(tableArguments(root.get()), {"TestThing", "TestSimple"},
                                    deferred, root.get());
        context = std::make_unique<CPrstContext>(nullptr);
        context->setController(meta->controller());
        context->setSession(root.get());
    }
    void TearDown() override {
        context.reset();
        if (meta != nullptr)
            meta->releaseAbstractFactory();
        root.reset();
        meta.reset();
    }
    /// The texts of the exceptions reported to this thread's facade, innermost first.
    std::vector<std::string> reported() {
        std::vector<std::string> texts;
        for (const auto& e : _master.exceptionFacade()->stack())
            texts.push_back(e.get()->text());
        return texts;
    }

    class Master : public TestController {
    public:
        std::string databasePathCopy() const { return const_cast<Master*>(this)->databasePath(); }
    };

    TemporaryFolder _dir;
    Master _master;
    CDBTypeStringMap _columns;
    int deaths = 0;
    ScriptedFacade* facade = nullptr;
    std::unique_ptr<TestFacadePlugin> _plugin;
    std::unique_ptr<TestMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;
    std::unique_ptr<CPrstContext> context;
};

} // namespace qel::test
