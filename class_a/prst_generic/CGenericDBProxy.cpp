// class_a/prst_generic/CGenericDBProxy.cpp
#include "class_a/prst_generic/CGenericDBProxy.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <vector>

namespace qel {

namespace {

// One column an adapter matches against the IN-list of its values.
struct AdapterPart {
    const char* tableAlias;
    const char* column;
    const char* name;
    const std::string& (*type)();
};

const std::vector<AdapterPart>* adapterParts(const std::string& adapter) {
    static const std::map<std::string, std::vector<AdapterPart>> adapters = {
        {"ACCESS_ID", {{"A", "ACCESS_ID", "ACCESS_ID", &CDBFieldType::dbTypeUInt32}}},
        {"DOMAIN_ID",
         {{"I", "DOMAIN_ID", "DOMAIN_ID", &CDBFieldType::dbTypeUInt32},
          {"I", "SRC_TABLE", "SRC_TABLE", &CDBFieldType::dbTypeString}}},
    };
    const auto found = adapters.find(adapter);
    return found == adapters.end() ? nullptr : &found->second;
}

// Replaces the one placeholder of the text; false when the text has none.
bool replacePlaceholder(std::string& text, const std::string& placeholder,
                        const std::string& with) {
    const size_t at = text.find(placeholder);
    if (at == std::string::npos)
        return false;
    text.replace(at, placeholder.size(), with);
    return true;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

} // namespace

CGenericDBProxy::CGenericDBProxy(const std::string& name, const CDBTypeStringMap& columnTypes,
                                 int32_t deferredOpening, CPrstDBSession* session,
                                 CPrstContext* context)
    : CPrstDefDBProxy(name, columnTypes, deferredOpening, session), _context(context) {}

CGenericDBProxy::~CGenericDBProxy() = default;

bool CGenericDBProxy::setUp(const CPrstTableSeqNrPtr& counter, int32_t unused, bool writeCheck,
                            CStringMap& names) {
    if (!CPrstDefDBProxy::setUp(counter, unused, writeCheck, names))
        return false;
    for (const auto& [name, statement] : session()->controller()->statementReader().statements()) {
        // A statement made from a class's rows is its writer's to make and add.
        if (statement.genericArgs().empty() ||
            statement.genericArgs() == CDBStatementSpec::classRows() ||
            !inTableGroup(statement.group()))
            continue;
        // The published error catalogue gives this method text.
        if (adapterParts(statement.genericArgs()) == nullptr)
            QEL_THROW(CException, "CGenericDBProxy::_precompileStatement",
                      CMessage("Cannot precompile sql statement '%1'.") << name,
                      CMessage("Cannot find template statement."));
        Template entry;
        entry.spec.setTag(name);
        entry.spec.setStatementKind(2);
        entry.spec.setTextMode(3);
        entry.spec.setAccessKind(4);
        entry.spec.setArgNames(statement.argNames().empty() ? CDBTagNames::noKeyDefined()
                                                            : statement.argNames());
        entry.spec.setArgTypes(statement.argTypes());
        entry.spec.setStatement(statement.statement());
        entry.spec.setCursorNumber(static_cast<int32_t>(statement.cursorNumber()));
        entry.spec.setTableSeqNr(tableSequenceNumber());
        entry.adapter = statement.genericArgs();
        _templates[name] = entry;
    }
    return true;
}

bool CGenericDBProxy::isGenericTag(const std::string& tag) const {
    return _templates.count(tag) != 0;
}

std::string CGenericDBProxy::genericStatementName(const std::string& tag,
                                                  const CStringMap& arguments,
                                                  int32_t& argumentCount) {
    argumentCount = _templatedArgs(arguments);
    // Sized once: a statement's tag is longer than a short string holds.
    const std::string count = std::to_string(argumentCount);
    std::string name;
    name.reserve(tag.size() + 1 + count.size());
    name.append(tag).append(1, '_').append(count);
    return name;
}

int32_t CGenericDBProxy::_templatedArgs(const CStringMap& arguments) {
    static const std::string keys[] = {"DOM_ID_COUNT", "ACCESS_ID_COUNT"};
    int64_t counts[2] = {0, 0};
    bool given = false;
    try {
        // The first value of each key, found once, read as getLong reads it.
        for (int i = 0; i < 2; ++i) {
            const auto it = arguments.lower_bound(keys[i]);
            if (it != arguments.end() && !arguments.key_comp()(keys[i], it->first)) {
                counts[i] = CNumberConversion::toLong(it->second, 10);
                given = true;
            }
        }
    } catch (const CException&) {
        given = false;
        counts[0] = -1;
    }
    const int64_t d = counts[0];
    const int64_t a = counts[1];
    if (given && d >= 0 && a >= 0 && (d == 0 || a == 0) && d + a <= 0x7FFFFFFF)
        return static_cast<int32_t>(d + a);
    QEL_THROW_STATIC(CException, "CGenericDBProxy::_templatedArgs",
                     CMessage("Unable to precompile templated statement."),
                     CMessage("Internal error."));
}

CDBTagSpec CGenericDBProxy::_expand(const CDBTagSpec& templ, const std::string& adapter,
                                    int32_t count) {
    const std::vector<AdapterPart>* parts = adapterParts(adapter);
    const std::string placeholder = "<<" + adapter + ">>";
    std::vector<std::string> conditions;
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (const AdapterPart& part : *parts) {
        std::vector<std::string> marks;
        for (int32_t n = 1; n <= count; ++n) {
            marks.push_back("?");
            names.push_back(std::string(part.name) + "_" + std::to_string(n));
            types.push_back(part.type());
        }
        conditions.push_back(std::string(part.tableAlias) + "." + part.column + " IN ( " +
                             joined(marks, ",") + " )");
    }
    CDBTagSpec made = templ;
    std::string text = templ.statement();
    std::string argNames = templ.argNames();
    std::string argTypes = templ.argTypes();
    // No values match nothing: a caller without domains or accounts selects no row.
    const bool done =
        replacePlaceholder(text, placeholder, count == 0 ? "(1 = 0)" : joined(conditions, " AND ")) &&
        replacePlaceholder(argNames, placeholder, joined(names, ",")) &&
        replacePlaceholder(argTypes, placeholder, joined(types, ","));
    if (!done)
        QEL_THROW_STATIC(CException, "CGenericDBProxy::_expand",
                         CMessage("Cannot expand templated statement '%1'.") << templ.tag(),
                         CMessage("Placeholder '%1' is missing.") << placeholder);
    // The separators next to an empty list go with it.
    for (std::string* list : {&argNames, &argTypes}) {
        while (replacePlaceholder(*list, ",,", ","))
            ;
        if (!list->empty() && list->front() == ',')
            list->erase(0, 1);
        if (!list->empty() && list->back() == ',')
            list->pop_back();
    }
    if (argNames.empty())
        argNames = CDBTagNames::noKeyDefined();
    made.setStatement(text);
    made.setArgNames(argNames);
    made.setArgTypes(argTypes);
    made.setCursorNumber(templ.cursorNumber() + count);
    return made;
}

void CGenericDBProxy::buildGenericTagSpec(const std::string& tag, int32_t argumentCount,
                                          CDBTagSpecs& spec) {
    const Template& templ = _templates.at(tag);
    const std::string name = tag + "_" + std::to_string(argumentCount);
    spec.setName(name);
    spec.insert(name, _expand(templ.spec, templ.adapter, argumentCount));
}

} // namespace qel
