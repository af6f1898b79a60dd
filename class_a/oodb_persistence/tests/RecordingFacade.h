// class_a/oodb_persistence/tests/RecordingFacade.h
#pragma once
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBRowRange.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/standard/CStringMap.h"

#include <string>
#include <vector>

namespace qel::test {

/// A facade that keeps one line per call and answers every request with `answer`; the
/// configuration it was handed is kept whole.
class RecordingFacade : public CIDBFacade {
public:
    explicit RecordingFacade(int* deaths = nullptr) : _deaths(deaths) {}
    ~RecordingFacade() override {
        if (_deaths != nullptr)
            ++*_deaths;
    }

    void closeDatabase() override { _call("closeDatabase"); }
    bool initDatabase(const std::string& name, const std::string& path, int32_t schemaVersion,
                      bool shared) override {
        return _call("initDatabase " + name + " " + path + " " + std::to_string(schemaVersion) +
                     " " + std::to_string(shared));
    }
    void setMode(int32_t mode) override { _call("setMode " + std::to_string(mode)); }
    bool commitClone(const CDBClonePtr&, int32_t mode) override {
        return _call("commitClone " + std::to_string(mode));
    }
    void signalTable(const std::string& table, int32_t code) override {
        _call("signalTable " + table + " " + std::to_string(code));
    }
    void afterTableFailure(const std::string& table) override {
        _call("afterTableFailure " + table);
    }
    void beforeTableWork(const std::string& table, int32_t value, bool flag) override {
        _call("beforeTableWork " + table + " " + std::to_string(value) + " " +
              std::to_string(flag));
    }
    void columnTypes(const std::string& table, CDBTypeStringMap&) override {
        _call("columnTypes " + table);
    }
    CDBClonePtr newRecord(bool transient, const std::string& table, int32_t) override {
        _call("newRecord " + std::to_string(transient) + " " + table);
        return CDBClonePtr();
    }
    bool createTraverse(const std::string& table, const std::string& tag, CDBRecordBatch&,
                        int32_t count, int32_t levels, bool) override {
        return _call("createTraverse " + table + " " + tag + " " + std::to_string(count) + " " +
                     std::to_string(levels));
    }
    std::string tableName(const std::string& path, const std::string& prototype) override {
        _call("tableName " + path + " " + prototype);
        return prototype;
    }
    bool fastSelect(const CDBSelectSpec& spec, CDBRecordBatch&, int32_t mode, int32_t,
                    int32_t count, const std::string& table, int32_t kind) override {
        return _call("fastSelect " + spec.statement() + " " + std::to_string(mode) + " " +
                     std::to_string(count) + " " + table + " " + std::to_string(kind));
    }
    bool fastSelectNext(const CDBSelectSpec& spec, CDBRecordBatch&, int32_t fetch, int32_t,
                        int32_t count, const std::string& table) override {
        return _call("fastSelectNext " + spec.statement() + " " + std::to_string(fetch) + " " +
                     std::to_string(count) + " " + table);
    }
    bool execute(const CDBSelectSpec& spec, int32_t mode, const std::string& table) override {
        return _call("execute " + spec.statement() + " " + std::to_string(mode) + " " + table +
                     " " + std::to_string(spec.kind()));
    }
    void attachTable(const std::string& table, const std::string& path) override {
        _call("attachTable " + table + " " + path);
    }
    void setConfiguration(const CStringMap& configuration) override {
        _call("setConfiguration");
        this->configuration = configuration;
    }
    bool openStatement(const std::string& table, CDBTagSpecs& specs) override {
        return _call("openStatement " + table + " " + specs.name());
    }
    bool isStatementOpen(const std::string& table, const CDBTagSpecs& specs) override {
        return _call("isStatementOpen " + table + " " + specs.name());
    }
    bool refreshClone(const CDBClonePtr&, int32_t mode) override {
        return _call("refreshClone " + std::to_string(mode));
    }
    bool rollbackClone(const CDBClonePtr&, int32_t mode) override {
        return _call("rollbackClone " + std::to_string(mode));
    }
    bool select(const CDBSelectSpec& spec, CDBRecordBatch&, int32_t mode, int32_t,
                const std::string& order, const std::string& column, int32_t count,
                const std::string& table) override {
        return _call("select " + spec.statement() + " " + std::to_string(mode) + " " + order +
                     " " + column + " " + std::to_string(count) + " " + table);
    }
    bool selectCount(const CDBSelectSpec& spec, CDBRecordBatch&, int32_t mode,
                     const std::string& table) override {
        return _call("selectCount " + spec.statement() + " " + std::to_string(mode) + " " +
                     table);
    }
    bool selectTraverse(const CDBSelectSpec& spec, CDBRecordBatch&, const std::string& table,
                        int32_t mode, int32_t levels, const std::string& order,
                        const std::string& column, const CDBRowRange& range,
                        int32_t count) override {
        return _call("selectTraverse " + spec.statement() + " " + table + " " +
                     std::to_string(mode) + " " + std::to_string(levels) + " " + order + " " +
                     column + " " + std::to_string(range.lowerBound()) + ".." +
                     std::to_string(range.upperBound()) + " " + std::to_string(count));
    }
    bool selectCountTraverse(const CDBSelectSpec& spec, CDBRecordBatch&, const std::string& table,
                             int32_t mode, int32_t levels) override {
        return _call("selectCountTraverse " + spec.statement() + " " + table + " " +
                     std::to_string(mode) + " " + std::to_string(levels));
    }
    bool selectNext(const CDBSelectSpec& spec, CDBRecordBatch&, int32_t fetch, int32_t,
                    const std::string& order, const std::string& tag, int32_t count,
                    const std::string& table) override {
        return _call("selectNext " + spec.statement() + " " + std::to_string(fetch) + " " +
                     order + " " + tag + " " + std::to_string(count) + " " + table);
    }
    void setUpDone(bool done) override { _call("setUpDone " + std::to_string(done)); }
    void setSequence(int64_t value, const std::string& prototype) override {
        _call("setSequence " + std::to_string(value) + " " + prototype);
    }
    int64_t nextSequence(const std::string& prototype) override {
        _call("nextSequence " + prototype);
        return ++sequence;
    }
    CDBTypeStringMap tableColumns(const std::string& table) override {
        _call("tableColumns " + table);
        return columns;
    }
    void setSchemaMap(const CStringMap&) override { _call("setSchemaMap"); }

    std::vector<std::string> calls;
    bool answer = true;
    CStringMap configuration;
    CDBTypeStringMap columns;
    int64_t sequence = 0;

private:
    bool _call(const std::string& line) {
        calls.push_back(line);
        return answer;
    }

    int* _deaths;
};

} // namespace qel::test
