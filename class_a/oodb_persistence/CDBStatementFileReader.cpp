// class_a/oodb_persistence/CDBStatementFileReader.cpp
#include "class_a/oodb_persistence/CDBStatementFileReader.h"

#include "class_a/oodb_persistence/CDBCatalogueRecord.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"

namespace qel {

namespace {

const char* const kName = "name";
const char* const kArgNames = "arg_names";
const char* const kArgTypes = "arg_types";
const char* const kStatement = "statement";
const char* const kFunctionName = "function_name";
const char* const kCursorNum = "cursor_num";
const char* const kDescription = "description";
const char* const kGroup = "group";
const char* const kGenericArgs = "generic_args";
const char* const kPrecompile = "precompile";

} // namespace

CDBStatementFileReader::CDBStatementFileReader(CMasterController* controller)
    : CSpecFileReader(controller, "*.inc") {}

CDBStatementFileReader::~CDBStatementFileReader() = default;

const CDBStatementSpec& CDBStatementFileReader::find(const std::string& name) const {
    const auto it = _statements.find(name);
    if (it == _statements.end())
        QEL_THROW(CException, "CDBStatementFileReader::find",
                  CMessage("Cannot locate sql spec file '%1'.") << name,
                  CMessage("No such file."));
    return it->second;
}

void CDBStatementFileReader::_readFile(std::string directory, std::string fileName, bool nested) {
    _files.push_back(_fullPath(directory, fileName));
    try {
        CSpecFileReader::_readFile(directory, fileName, nested);
    } catch (...) {
        _files.pop_back();
        throw;
    }
    _files.pop_back();
}

void CDBStatementFileReader::_processRecord(const std::string& record, uint32_t line) {
    const CDBCatalogueRecord fields(record);
    const std::string specFile = _files.empty() ? fileName() : _files.back();
    const auto missing = [&](const char* key) {
        QEL_THROW(CException, "CDBStatementFileReader::_processRecord",
                  CMessage("Invalid record at line %1 in sql statement spec file %2.")
                      << line << specFile,
                  CMessage("Missing key '%1'.") << key);
    };

    CDBStatementSpec spec;
    if (!fields.has(kName))
        missing(kName);
    spec.setName(fields.valueOrUndefined(kName));
    const std::string& precompile = fields.value(kPrecompile);
    spec.setPrecompile(precompile == "true" || precompile == "True" || precompile == "TRUE");
    if (!fields.has(kGroup))
        missing(kGroup);
    spec.setGroup(fields.valueOrUndefined(kGroup));
    if (!fields.has(kArgNames))
        missing(kArgNames);
    spec.setArgNames(fields.value(kArgNames));
    if (!fields.has(kArgTypes))
        missing(kArgTypes);
    spec.setArgTypes(fields.value(kArgTypes));
    if (!fields.has(kStatement))
        missing(kStatement);
    spec.setStatement(fields.valueOrUndefined(kStatement));
    spec.setFunctionName(fields.value(kFunctionName));
    spec.setGenericArgs(fields.value(kGenericArgs));
    spec.setDescription(fields.value(kDescription));
    const std::string& cursor = fields.value(kCursorNum);
    spec.setCursorNumber(cursor.empty() ? 0 : CNumberConversion::toULong(cursor, 10));

    const std::string file = _files.empty() ? fileName() : _files.back();
    const auto taken = _cursors.find(spec.cursorNumber());
    if (taken != _cursors.end())
        QEL_THROW(CException, "CDBStatementFileReader::_processRecord",
                  CMessage("Duplicate sql cursor number at line %1 in sql statement spec file "
                           "%2.")
                      << line << file,
                  CMessage("Cursor number %1 of statement '%2' is already taken by statement "
                           "'%3' of file %4.")
                      << spec.cursorNumber() << spec.name() << taken->second.statement
                      << taken->second.file);

    // A record that fails takes neither its name nor its cursor number.
    std::string unknown;
    if (fields.unknownKey({kName, kArgNames, kArgTypes, kStatement, kFunctionName, kCursorNum,
                           kDescription, kGroup, kGenericArgs, kPrecompile},
                          unknown))
        QEL_THROW(CException, "CDBStatementFileReader::_processRecord",
                  CMessage("Invalid record at line %1 in sql statement spec file %2.")
                      << line << specFile,
                  CMessage("Unrecognized key '%1'.") << unknown);

    _cursors[spec.cursorNumber()] = CursorOwner{spec.name(), file};
    // A later record of the same name wins; the earlier one's cursor number stays taken.
    _statements[spec.name()] = spec;
}

} // namespace qel
