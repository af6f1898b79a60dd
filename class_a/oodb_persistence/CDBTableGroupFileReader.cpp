// class_a/oodb_persistence/CDBTableGroupFileReader.cpp
#include "class_a/oodb_persistence/CDBTableGroupFileReader.h"

#include "class_a/oodb_persistence/CDBCatalogueRecord.h"
#include "class_a/standard/CException.h"

namespace qel {

namespace {

const char* const kGroup = "group";
const char* const kTables = "tables";
const char* const kDescription = "description";

} // namespace

CDBTableGroupFileReader::CDBTableGroupFileReader(CMasterController* controller)
    : CSpecFileReader(controller, "*.inc") {}

CDBTableGroupFileReader::~CDBTableGroupFileReader() = default;

const CDBTableGroupSpec& CDBTableGroupFileReader::find(const std::string& name) const {
    const auto it = _groups.find(name);
    if (it == _groups.end())
        QEL_THROW(CException, "CDBTableGroupFileReader::find",
                  CMessage("Cannot locate table group '%1'.") << name,
                  CMessage("Group does not exist."));
    return it->second;
}

void CDBTableGroupFileReader::_processRecord(const std::string& record, uint32_t line) {
    const CDBCatalogueRecord fields(record);
    const auto invalid = [&](const CMessage& reason) {
        QEL_THROW(CException, "CDBTableGroupFileReader::_processRecord",
                  CMessage("Invalid record at line %1 in table group file.") << line, reason);
    };

    CDBTableGroupSpec spec;
    if (!fields.has(kGroup))
        invalid(CMessage("Missing key '%1'.") << kGroup);
    spec.setGroup(fields.valueOrUndefined(kGroup));
    if (!fields.has(kTables))
        invalid(CMessage("Missing key '%1'.") << kTables);
    spec.setTables(fields.valueOrUndefined(kTables));
    spec.setDescription(fields.value(kDescription));
    std::string unknown;
    if (fields.unknownKey({kGroup, kTables, kDescription}, unknown))
        invalid(CMessage("Unrecognized key '%1'.") << unknown);
    // A later group of the same name replaces the earlier one whole.
    _groups[spec.group()] = spec;
}

} // namespace qel
