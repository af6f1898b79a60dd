// class_a/oodb_persistence/CPrstController.cpp
#include "class_a/oodb_persistence/CPrstController.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/CDBTableGroupFileReader.h"
#include "class_a/standard/CStringMap.h"

namespace qel {

CPrstController::CPrstController(CMasterController* masterController)
    : _masterController(masterController),
      _statementReader(std::make_unique<CDBStatementFileReader>(masterController)),
      _tableGroupReader(std::make_unique<CDBTableGroupFileReader>(masterController)) {
    const std::string folder = masterController->databasePath();
    const std::string statements = masterController->config()->getOr(
        CConfigNames::keySystemDbStatementsFile(), "sql_statements.spec");
    _statementReader->execute(folder, statements);
    const std::string tableGroups = masterController->config()->getOr(
        CConfigNames::keySystemDbTableGroupsFile(), "sql_table_groups.spec");
    _tableGroupReader->execute(folder, tableGroups);
    _databaseName = masterController->config()->get(CConfigNames::keySystemDbName());
}

CPrstController::~CPrstController() = default;

void CPrstController::setFacade(std::unique_ptr<CIDBFacade> facade) {
    _facade = facade.release();
}

CStringMap CPrstController::facadeConfiguration() const {
    CMasterController::ConfigPtr config = _masterController->config();
    CStringMap settings(false);
    const std::string prefix = databaseKeyPrefix();
    const auto locked = *config;
    for (const auto& [key, value] : *locked) {
        if (key.compare(0, prefix.size(), prefix) == 0)
            settings.insert(key, value);
    }
    return settings;
}

void CPrstController::configureFacade() {
    const CStringMap settings = facadeConfiguration();
    _facade->setConfiguration(settings);
}

} // namespace qel
