// bench/CPrstCoreBench.cpp
// A two-level object loaded by key, changed and committed through the persistence core
// (post-construction, attributes through the converters, both records committed), against the
// same work with the database facade alone (one traversing select of both levels, the column
// text set, both records committed). Both sides run on the host's database plug-in, loaded
// from the build's plug-in folder as the host loads it, on one database made for the run. The
// machine is shared, so compare the two sides within one run with --benchmark_repetitions=20
// --benchmark_enable_random_interleaving=true.
#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBRowRange.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"
#include "platform/DynamicLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qel;
using namespace qel::test;

// Both benchmarks walk these objects in a cycle with i % keys.size(), so iteration 203 works on
// keys[3] again.
constexpr int kObjects = 200;

// Drops every message, so that writing log output adds nothing to the measured times.
class QuietLogger : public CILogger {
public:
    void open() override {}
    void close() override {}
    void logExceptions(const ExceptionList&) override {}
    void log(int, const CMessage&, int) override {}
    bool debugChecks() override { return false; }
    std::string text() override { return "quiet"; }
};

// Holds the configuration, the names and the logger by value and hands out pointers to them, so it
// must outlive whatever keeps one. In the fixture it is declared before the members that use it
// and is therefore destroyed after them.
class BenchController : public CMasterController {
public:
    BenchController()
        : _config("1.0", "bench", std::string()), _configPtr(&_config), _names(&_configNames),
          _loggerPointer(&_logger) {}
    ConfigPtr config() override { return _configPtr; }
    CILogger* logger() override { return _loggerPointer; }
    // Gives out the pointer itself by reference: a caller that assigns to it changes what logger()
    // returns from then on.
    CILogger*& loggerRef() override { return _loggerPointer; }
    CExpEval* expressionContext() override { return nullptr; }
    void beforeConfigRead() override {}
    ConfigNamesPtr configNames() override { return _names; }
    CConfig& settings() { return _config; }

private:
    CConfig _config;
    ConfigPtr _configPtr;
    CConfigNames _configNames;
    ConfigNamesPtr _names;
    QuietLogger _logger;
    CILogger* _loggerPointer;
};

// The two levels of the loaded object are prst_top and prst_base, joined by BASE_REF, which the
// QEL_FOREIGN_KEYS row points at prst_base.PK. The script inserts into QEL_FOREIGN_KEYS without
// creating it, so that table must exist before the script runs.
const char* const kTables =
    "CREATE TABLE prst_top (PK INTEGER NOT NULL PRIMARY KEY, TOP_NAME VARCHAR(64), "
    "TOP_COUNT INTEGER, BASE_REF INTEGER, BASE_REF_CL VARCHAR(64));\n"
    "CREATE SEQUENCE prst_top;\n"
    "CREATE TABLE prst_base (PK INTEGER NOT NULL PRIMARY KEY, BASE_NAME VARCHAR(64), "
    "EXPIRES BIGINT);\n"
    "CREATE SEQUENCE prst_base;\n"
    "CREATE TABLE prst_simple (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64));\n"
    "CREATE SEQUENCE prst_simple;\n"
    "INSERT INTO QEL_FOREIGN_KEYS VALUES ('prst_top', 'BASE_REF', 'prst_base', 'PK', 1);\n"
    "COMMIT;\n";

// The database, the plug-in and one persistence set-up for the whole run, with the objects
// stored through the core.
struct Fixture {
    std::string folder;
    BenchController master;
    std::unique_ptr<TestMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;
    CPrstContext context{nullptr};
    std::vector<int32_t> keys;
    std::unique_ptr<CIDBFacade> facade;

    Fixture() {
        // mkdtemp writes the unique name over the six X characters in place, hence a modifiable
        // string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qel-prst-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        // The same folder and name come back as literal values in initDatabase() and as bench.fdb
        // in makeTables(); change them together.
        master.settings().set("system.db.path", folder);
        master.settings().set("system.db.name", "bench");
        // Goes up two levels from the executable: /build/bench/run gives
        // /build/plugins/libqeldatabase.so.
        const std::string plugin =
            std::filesystem::path(platform::executablePath()).parent_path().parent_path() /
            "plugins" / "libqeldatabase.so";
        CPlugin* loaded = master.loadPlugin(plugin);
        if (loaded == nullptr)
            throw std::runtime_error("cannot load " + plugin);
        CMasterController::PluginList pass{loaded};
        master.initializePlugins(pass);
        // Has to come after the plug-in's initialization, as the script works on an existing
        // bench.fdb, and before the session below is opened.
        makeTables();

        meta = std::make_unique<TestMetaFactory>(&master);
        root = meta->createSession();
        root->open(30, false);
        // One proxy description per table, each bound to the one session that root owns.
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table : {topTable(), baseTable(), simpleTable()})
            arguments.emplace_back(folder, table, declaredTypes(table), root.get());
        meta->createAbstractFactory(arguments, {"TestThing"}, 0, root.get());
        // The context needs its controller and session before the loop below, where every
        // TestThing is built on it.
        context.setController(meta->controller());
        context.setSession(root.get());
        // Object 7 gets the name "object 7", the count 7 and the base name "base 7". The commit
        // stores it, and its key is kept for the benchmarks to load by.
        for (int i = 0; i < kObjects; ++i) {
            TestThing thing(&context);
            thing._postConstruction(1);
            thing.topName.set("object " + std::to_string(i));
            thing.topCount.set(i);
            thing.baseName.set("base " + std::to_string(i));
            thing.expires.set(CTimeT(4102444800));
            thing.commit(kPrstArgument, kPrstDBMode);
            keys.push_back(thing.id().simpleID().pk());
        }
        // The facade comes from the same loaded plug-in; a plug-in that is no facade factory ends
        // the set-up with std::bad_cast. It is opened with the same 30 and false as the session.
        facade = dynamic_cast<CIDBFacadeFactory&>(*loaded).facade();
        facade->initDatabase("bench", folder, 30, false);
    }
    ~Fixture() {
        // Everything obtained through the plug-in goes before unloadPlugins(). Left to the
        // members' own destructors, it would be destroyed only after this body, with the library
        // already unloaded. The factory is released while the session its proxies were given is
        // still open.
        facade.reset();
        meta->releaseAbstractFactory();
        root->close();
        root.reset();
        meta.reset();
        master.unloadPlugins();
        // With an error code, a folder that cannot be removed is ignored; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // With isql, before any facade holds the database.
    void makeTables() {
        const std::string script = folder + "/tables.sql";
        if (FILE* file = std::fopen(script.c_str(), "w")) {
            std::fputs(kTables, file);
            std::fclose(file);
        }
        // The quotes keep a path with spaces one shell argument. All output is discarded, so the
        // exit status is the only sign of failure.
        const std::string command = "isql-fb -q -user SYSDBA '" + folder + "/bench.fdb' -i '" +
                                    script + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot make the tables with isql-fb");
    }

    CPrstAbstractFactory& roof() {
        return dynamic_cast<CPrstAbstractFactory&>(*meta->abstractFactory());
    }
};

// Built by the first benchmark that calls it, before its timed loop, then shared by the other and
// destroyed at program exit. If the constructor throws, the next call tries again.
Fixture& fixture() {
    static Fixture made;
    return made;
}

void BM_LoadChangeCommitThroughCore(benchmark::State& state) {
    Fixture& f = fixture();
    int32_t i = 0;
    for (auto _ : state) {
        // The look-up of the factory through roof(), with its cast, is part of each timed
        // iteration.
        std::unique_ptr<CPrstUserBase> object =
            f.roof().load("TestThing", f.keys[static_cast<size_t>(i) % f.keys.size()], &f.context);
        auto& thing = dynamic_cast<TestThing&>(*object);
        thing.topCount.set(i++);
        thing.commit(kPrstArgument, kPrstDBMode);
        // Uses a value of the base level, so both sides end by reading the base name.
        benchmark::DoNotOptimize(thing.baseName.value.data());
    }
}
BENCHMARK(BM_LoadChangeCommitThroughCore);

void BM_LoadChangeCommitThroughFacade(benchmark::State& state) {
    Fixture& f = fixture();
    int32_t i = 0;
    for (auto _ : state) {
        CDBSelectSpec spec;
        spec.setStatement(topTable());
        spec.setSelection("T.PK = " +
                          std::to_string(f.keys[static_cast<size_t>(i) % f.keys.size()]));
        spec.setTraverseTag("FAST_SELECT_PK");
        spec.setFields("*");
        // A new batch per iteration, so the size check below sees only this select's records.
        CDBRecordBatch batch;
        f.facade->selectTraverse(spec, batch, topTable(), kPrstDBMode, 3, "asc", "PK",
                                 CDBRowRange(), 50);
        // One object is exactly two records, the top one first and its base second; the indexes
        // below rely on that.
        if (batch.size() != 2) {
            state.SkipWithError("no object");
            break;
        }
        (*batch[0])["TOP_COUNT"] = std::to_string(i++);
        // The facade side marks the changed record itself before committing it.
        batch[0]->setModified(true);
        f.facade->commitClone(batch[0], kPrstDBMode);
        // The base record is unchanged but is committed too, to match the two records the core
        // commits.
        f.facade->commitClone(batch[1], kPrstDBMode);
        benchmark::DoNotOptimize(batch[1]->get("BASE_NAME").data());
    }
}
BENCHMARK(BM_LoadChangeCommitThroughFacade);

} // namespace

BENCHMARK_MAIN();
