// class_a/oodb_persistence/CPrstController.h
#pragma once
#include "class_a/oodb_persistence/CIDBFacade.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CMasterController;

class CDBStatementFileReader;
class CDBTableGroupFileReader;
class CPrstDBSession;
class CPrstMetaAbstractFactory;
class CStringMap;

/// Ties one persistence set-up to its host: the master controller, the database facade once a
/// session has connected, the meta factory, the set-up's own session, the database name and
/// both catalogues, read when the controller is made. Belongs to the thread of its set-up.
class CPrstController {
public:
    /// Records fetched per select batch when the caller names no count.
    static constexpr int32_t defaultBatchSize = 50;

    /// Reads the statement and then the table-group catalogue from the database folder; a
    /// catalogue that cannot be read ends the construction with the reader's failure.
    explicit CPrstController(CMasterController* masterController);
    CPrstController(const CPrstController&) = delete;
    CPrstController& operator=(const CPrstController&) = delete;
    virtual ~CPrstController();

    CPrstMetaAbstractFactory* metaFactory() const { return _metaFactory; }
    void setMetaFactory(CPrstMetaAbstractFactory* factory) { _metaFactory = factory; }
    CPrstDBSession* dbSession() const { return _dbSession; }
    void setDBSession(CPrstDBSession* session) { _dbSession = session; }
    CMasterController* masterController() const { return _masterController; }
    CDBStatementFileReader& statementReader() const { return *_statementReader; }
    CDBTableGroupFileReader& tableGroupReader() const { return *_tableGroupReader; }
    /// The value of "system.db.name".
    std::string databaseName() const { return _databaseName; }

    bool hasFacade() const { return _facade.isValid(); }
    /// A holder that shares the controller's count.
    CDBFacadePtr facade() const { return _facade; }
    /// Takes the facade under a new count, releasing one held before; null leaves it empty.
    void setFacade(std::unique_ptr<CIDBFacade> facade);
    /// The settings of the database, and only those: the "system.db." keys of the process
    /// configuration. Other settings (the console's administrator password among them) never
    /// reach the facade.
    CStringMap facadeConfiguration() const;
    /// Hands facadeConfiguration to the facade; without a facade the pointer refuses.
    void configureFacade();

    /// What the database settings begin with.
    static const char* databaseKeyPrefix() { return "system.db."; }

private:
    CDBFacadePtr _facade;
    CPrstMetaAbstractFactory* _metaFactory = nullptr;
    CPrstDBSession* _dbSession = nullptr;
    CMasterController* _masterController;
    std::unique_ptr<CDBStatementFileReader> _statementReader;
    std::unique_ptr<CDBTableGroupFileReader> _tableGroupReader;
    std::string _databaseName;
};

} // namespace qel
