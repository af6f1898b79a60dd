// bench/CPrstClassPrototypeBench.cpp
// Selecting 10,000 two-level objects (fb_middle over fb_base) in pages of 1,000: through the
// class prototype, which turns each run of records into a bound object, against the same
// traversing selects through the table's database proxy, which hands out the records only.
// The reference column has its class column beside it, as every table the schemas make does.
// Compare the two within one run with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstProxyArgs.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbScript.h"

#include "class_a/oodb_persistence/tests/support/PrstTestClass.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qel;
using T = CDBFieldType;
using qel::test::PrstTestClass;

// At 1,000 to a page, one pass over the objects is ten full pages and an eleventh, empty select
// that ends the loop.
constexpr int kObjects = 10000;
constexpr int kPage = 1000;

class BenchThing : public PrstTestClass {
public:
    BenchThing(CPrstController* controller, int)
        : PrstTestClass(controller, "BenchThing", true, std::string("fb_middle"), true) {}

    // Each attribute names its column and its table and is tied to this object, so one BenchThing
    // spans a row of fb_middle and a row of fb_base.
    CPrstAttr<std::string> middleName{"MIDDLE_NAME", T::dbTypeString(), "fb_middle", this};
    CPrstAttr<std::string> baseName{"BASE_NAME", T::dbTypeString(), "fb_base", this};
};

class Master : public test::TestController {
public:
    std::string path() { return databasePath(); }
};

/// One database with the objects, and a persistence set-up on it, for the whole run.
struct Setup {
    // Declared first so that it is destroyed last: the database lies in this folder, and
    // everything below works on it.
    test::TemporaryFolder dir{"qel-prst-bench"};
    Master master;
    std::unique_ptr<test::TestFacadePlugin> plugin;
    std::unique_ptr<test::TestMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;
    std::unique_ptr<CPrstUserClassFactory<BenchThing>> factory;

    Setup() {
        // Both spec files are written to the folder that system.db.path names, before the plugins
        // are initialised and a session is opened.
        dir.write("sql_statements.spec",
                  "spec_name=s\n\nname=generic.count\ngroup=all\narg_names=\narg_types=\n"
                  "statement=select 1\ncursor_num=1\n\n");
        dir.write("sql_table_groups.spec", "spec_name=g\n\ngroup=all\ntables=*\n\n");
        master.settings().set("system.db.path", dir.path());
        master.settings().set("system.db.name", "bench");
        {
            bool created = false;
            auto db = host::CFbDatabase::open(dir.path(), "bench", created);
            // The script adds a row to QEL_FOREIGN_KEYS without creating that table, so it has to
            // run on a database that CFbDatabase::open() has prepared. The row ties BASE_REF to
            // the key of fb_base, the link that the traversing selects follow.
            host::CFbScript::run(*db, R"sql(
CREATE TABLE fb_base (PK INTEGER NOT NULL PRIMARY KEY, BASE_NAME VARCHAR(64));
CREATE SEQUENCE fb_base;
CREATE TABLE fb_middle (PK INTEGER NOT NULL PRIMARY KEY, MIDDLE_NAME VARCHAR(64),
  BASE_REF INTEGER, BASE_REF_CL VARCHAR(255));
CREATE SEQUENCE fb_middle;
INSERT INTO QEL_FOREIGN_KEYS VALUES ('fb_middle', 'BASE_REF', 'fb_base', 'PK', 1);
)sql",
                                 "bench tables");
            // This direct connection is ended before the facade is set up on the same database.
            db->detach();
        }
        // The function keeps this Setup's address for making facades later, so the plugin must not
        // outlive the Setup. The plugin list below takes a plain pointer, and ownership stays with
        // this member.
        plugin = std::make_unique<test::TestFacadePlugin>(
            [this] { return std::make_unique<host::CFbFacade>(&master); });
        CMasterController::PluginList plugins{plugin.get()};
        master.initializePlugins(plugins);
        meta = std::make_unique<test::TestMetaFactory>(&master);
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table : {"fb_middle", "fb_base"}) {
            CDBTypeStringMap types;
            types["PK"] = T::dbTypeLong();
            arguments.emplace_back(master.path(), table, types, root.get());
        }
        meta->createAbstractFactory(arguments, {"BenchThing"}, 0, root.get());
        factory = std::make_unique<CPrstUserClassFactory<BenchThing>>(root.get());
        // create() and select() name the class by this string, so it has to be registered before
        // the first object is made.
        factory->registerPrototype<BenchThing>("BenchThing");
        for (int i = 0; i < kObjects; ++i) {
            // Owned for one turn of the loop, so the 10,000 objects are never in memory together.
            // Each has a commit of its own, which makes the set-up slow but is not timed.
            std::unique_ptr<BenchThing> thing(factory->create(
                "BenchThing", CPrstID("BenchThing", 1, CPrstSimpleID("fb_middle", -1)), nullptr));
            thing->middleName = "middle " + std::to_string(i);
            thing->baseName = "base " + std::to_string(i);
            thing->commit(0, 0);
        }
    }
    ~Setup() {
        // Taken down against the order of building: the class factory works on the session, so it
        // goes first; the abstract factory is released while the session exists; the meta factory
        // goes after the session it created.
        factory.reset();
        meta->releaseAbstractFactory();
        root.reset();
        meta.reset();
    }
};

Setup& setup() {
    // The first benchmark to run builds the database, before its timed loop, and the second finds
    // it ready.
    static Setup s;
    return s;
}

void BM_SelectThroughClassPrototype(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        int64_t objects = 0;
        // Pages are cut by key, not by offset: the first condition is T.PK > -1, and after a page
        // ending at key 1000 the next is T.PK > 1000. This needs each page in ascending key order,
        // since the last object read, not the highest key, sets the next start.
        int32_t last = -1;
        for (;;) {
            auto page = s.factory->select("BenchThing", CPrstSimpleID("fb_middle", -1),
                                          "T.PK > " + std::to_string(last), CPrstSelectArgs(), 2,
                                          nullptr, 6, kPage);
            // An empty page is the only end; a page that is merely short leads to one more select.
            if (page->empty())
                break;
            for (BenchThing* thing : *page) {
                // The key must be read before the object is deleted below.
                last = static_cast<int32_t>(thing->id().simpleID().record()->primaryKey());
                // baseName lives in fb_base, so reading it uses the part of the object that comes
                // through the reference.
                benchmark::DoNotOptimize(thing->baseName.value().size());
                // The page holds plain pointers and the caller owns the objects, so freeing them
                // is part of the measured cost.
                delete thing;
                ++objects;
            }
        }
        // Catches paging that skips or repeats objects, which would otherwise show up as a false
        // speed.
        if (objects != kObjects)
            state.SkipWithError("not every object was selected");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_SelectThroughProxyAlone(benchmark::State& state) {
    Setup& s = setup();
    CPrstDBProxy* proxy = (*s.root)["fb_middle"];
    for (auto _ : state) {
        int64_t records = 0;
        int32_t last = -1;
        for (;;) {
            // Made anew for every page, so empty() speaks of this select and not of rows left from
            // the one before.
            CDBRecordBatch batch;
            proxy->select(1, "T.PK > " + std::to_string(last), CPrstSelectArgs(), kPrstDBMode,
                          batch, kPage);
            if (batch.empty())
                break;
            for (const CDBClonePtr& record : batch) {
                // A traversing select also returns the fb_base records. Their keys come from
                // another sequence, so they must neither move the start of the next page nor be
                // counted: one object is two records here but counts as one.
                if (record->tableName() == "fb_middle") {
                    last = static_cast<int32_t>(record->primaryKey());
                    ++records;
                }
                benchmark::DoNotOptimize(record->get("BASE_NAME").size());
            }
        }
        if (records != kObjects)
            state.SkipWithError("not every record was selected");
    }
    // Counts objects, not records, so the rate can be set directly against that of the class
    // prototype.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_SelectThroughClassPrototype)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectThroughProxyAlone)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
