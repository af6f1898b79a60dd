// class_a/prst_generic/CPrstSQLQuery.cpp
#include "class_a/prst_generic/CPrstSQLQuery.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/exp_eval/CExpression.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBFormalFieldType.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstFormat.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstGenericClassNames.h"
#include "class_a/prst_generic/CPrstResourceTranslator.h"
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"
#include "class_a/prst_generic/CSQLWhereTemplate.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/qel_text_escape.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace qel {

namespace {

// Keeps stored SQL queries with their arguments, target classes and groups, and turns them into
// where text with bound parameters. string(text) sets the templates, then checks and stages the
// lists; _applyPending makes records and links of them, at once on a stored query and during
// commit otherwise. Readers such as _argList and _targetNames prefer a staged list to the linked
// one. To run a query, prepare passes the values through _validate, _createWhereClause and
// _applyModTimeInterval, and the parameters must stay in the order of the marks in the text.
const std::string& table() {
    return CPrstSQLQuery::queryTable();
}
const char* const kArgLinks = "qel_sql_arg_links";
const char* const kTargetLinks = "qel_sql_target_links";
const char* const kGroupLinks = "qel_query_grp_links";
// This is a prefix of kClassTemplate, so one prefix test on it finds the default template and the
// per-class ones.
const char* const kDefaultTemplate = "where_template";
const char* const kClassTemplate = "where_template_";
const char* const kSetFailure = "Failed to set a query record from text.";

// The row class has to be one that registerLinkPrototypes registers, as the link rows are made
// under that name.
CPrstID linkID(const std::string& rowClass, const char* linkTable) {
    return CPrstID(rowClass, 0, CPrstSimpleID(linkTable, -1));
}

// Strips blanks and tabs at both ends; those inside the text stay, and so do line breaks.
std::string trimmed(std::string text) {
    qel_text::trimLeftAny(text, " \t");
    qel_text::trimRightAny(text, " \t");
    return text;
}

// A quote doubled for an SQL literal stands for one: bound values take the plain text.
std::string undoubled(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        plain += text[i];
        // Skips the second quote of a pair: "it''s" gives "it's", a run of three quotes gives two,
        // and a lone quote stays.
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
    }
    return plain;
}

std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// The same three link initializers for every constructor. Each link table is named twice, in the
// row id and as the attribute's own table, and both must be the same constant.
#define QEL_SQL_QUERY_LINKS                                                                        \
    _args(queryArgsAttrName(), table(), linkID(CPrstNames::linkByName(), kArgLinks), this,         \
          kArgLinks, ""),                                                                          \
        _targets(targetClassesAttrName(), table(), linkID(CPrstNames::link2Many(), kTargetLinks),  \
                 this, kTargetLinks, ""),                                                          \
        _groups(queryGroupsAttrName(), table(),                                                    \
                linkID(CPrstNames::biLink2OrderedMany(), kGroupLinks), queryMembersAttrName(),     \
                this, kGroupLinks, 1, "")

CPrstSQLQuery::CPrstSQLQuery(CPrstContext* context, bool persistent)
    : CPrstSecuredQuery(context, persistent), QEL_SQL_QUERY_LINKS {}

CPrstSQLQuery::CPrstSQLQuery(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstSecuredQuery(context, id, persistent), QEL_SQL_QUERY_LINKS {}

CPrstSQLQuery::CPrstSQLQuery(CPrstController* controller, const CPrstID& id, int)
    : CPrstSecuredQuery(controller, id, 0), QEL_SQL_QUERY_LINKS {}

#undef QEL_SQL_QUERY_LINKS

CPrstSQLQuery::~CPrstSQLQuery() = default;

// Marks arguments and targets as owned by this query before construction is finished. The groups
// get no such mark, since other queries can link to them too.
bool CPrstSQLQuery::_finishLists() {
    _args.setOwnsElements(true);
    _targets.setOwnsElements(true);
    return _finishConstruction(_groups);
}

const std::string& CPrstSQLQuery::prstClassName() {
    static const std::string name("CPrstSQLQuery");
    return name;
}

const std::string& CPrstSQLQuery::queryTable() {
    static const std::string name("qel_sql_query");
    return name;
}

const std::string& CPrstSQLQuery::autojoinColumnName() {
    static const std::string name("AUTOJOIN");
    return name;
}

const std::string& CPrstSQLQuery::tagColumnName() {
    static const std::string name("TAG");
    return name;
}

const std::string& CPrstSQLQuery::targetClassesAttrName() {
    static const std::string name("TARGET_CLASSES");
    return name;
}

const std::string& CPrstSQLQuery::queryArgsAttrName() {
    static const std::string name("QUERY_ARGS");
    return name;
}

const std::string& CPrstSQLQuery::queryGroupsAttrName() {
    static const std::string name("QUERY_GROUPS");
    return name;
}

const std::string& CPrstSQLQuery::queryMembersAttrName() {
    static const std::string name("QUERY_MEMBERS");
    return name;
}

// Registers the argument and target records as well as the link rows. _newArg and _newTarget
// create through the factory under these class names, so this has to run on a session before
// either is used.
void CPrstSQLQuery::registerLinkPrototypes(CPrstDBSession* session) {
    CPrstUserClassFactory<CPrstSQLArg>(session).registerPrototype<CPrstSQLArg>(
        CPrstSQLArg::prstClassName());
    CPrstUserClassFactory<CPrstSQLTarget>(session).registerPrototype<CPrstSQLTarget>(
        CPrstSQLTarget::prstClassName());
    CPrstUserClassFactory<Args::Link>(session).registerPrototype<Args::Link>(
        CPrstNames::linkByName());
    CPrstUserClassFactory<Targets::Link>(session).registerPrototype<Targets::Link>(
        CPrstNames::link2Many());
    CPrstUserClassFactory<Groups::Row>(session).registerPrototype<Groups::Row>(
        CPrstNames::biLink2OrderedMany());
}

// Applies a record text in a fixed order. Name and tag are required; description, autojoin and
// groups keep their value when absent, while templates and targets are replaced each time. A throw
// leaves the fields set before it as they are, and only the staged argument list is put back.
void CPrstSQLQuery::string(const std::string& text) {
    const CStringMap map(text);
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    if (map.getOr("name", std::string()).empty())
        QEL_THROW(CPrstException<15>, "CPrstSQLQuery::string", CMessage(kSetFailure),
                  CMessage("Missing key 'name'."));
    _checkName(map.get("name"), "CPrstSQLQuery::string", kSetFailure);
    setName(map.get("name"));
    if (map.exists("description"))
        setDescription(map.get("description"));
    if (map.exists("autojoin"))
        setAutojoin(map.get("autojoin"));
    // As with the name, an empty tag counts as a missing one.
    if (map.getOr("tag", std::string()).empty())
        QEL_THROW(CPrstException<15>, "CPrstSQLQuery::string", CMessage(kSetFailure),
                  CMessage("Missing 'tag' key."));
    setTag(map.get("tag"));

    // Has to come before the arguments, whose placeholders are looked up in the clause set here. A
    // text without template keys empties the clause.
    _setWhereTemplates(map);

    // The new arguments must fit the new templates before either replaces the old list.
    const auto previous = _pendingArgs;
    try {
        if (map.exists("args"))
            _argsFromText(map.get("args"));
        // Runs even when the text has no "args", because the arguments the query already has must
        // fit the new templates too.
        _validateWhereClause();
    } catch (...) {
        // Puts back what was staged before the call, which may be nothing at all, so a later
        // commit does not apply a list that failed the check.
        _pendingArgs = previous;
        throw;
    }
    // A query not stored yet keeps its list staged until commit; a stored one gets its argument
    // records now.
    if (_stored())
        _applyPending();
    // An absent or empty key means "*", so a text without targets opens the query to all classes
    // instead of keeping the old list.
    const std::string targets = map.getOr("target_classes", std::string());
    _targetsFromText(targets.empty() ? "*" : targets);

    _refuseDomainKeys(map, "CPrstSQLQuery::string", kSetFailure);
    // The built-in read-only role, beside the domains the record has.
    securedObject().securedMemberships().addMembershipIfAbsent(CDomainID(1), 1);
    if (map.exists("groups"))
        _groupsFromText(map.get("groups"));
    _modTimeFromText(map);
}

std::string CPrstSQLQuery::string() const {
    CStringMap map;
    // The templates go in as separate keys such as "where_template" and "where_template_x", the
    // form _setWhereTemplates picks up again.
    whereTemplates(map);
    map.setLong("oid", oid());
    map.set("mod_time", modTime().dateUTC());
    map.set("name", name());
    map.set("description", description());
    map.set("autojoin", autojoin());
    map.set("tag", tag());
    map.set("target_classes", targetClasses());
    map.set("groups", _groupsText(_groups, _pendingGroups));
    std::string args;
    // Joins the pairs as "a:t1,b:t2", the form _argsFromText reads. Arguments that are still
    // staged are written too.
    for (const auto& [argName, type] : _argList())
        args += (args.empty() ? "" : ",") + argName + ":" + type;
    map.set("args", args);
    return _recordText(map, "CPrstSQLQuery::string", "Cannot write a query record as text.");
}

// Returns name and type pairs of the staged list when there is one, even an empty one, and of the
// linked records otherwise.
std::vector<std::pair<std::string, std::string>> CPrstSQLQuery::_argList() const {
    if (_pendingArgs) {
        auto pending = *_pendingArgs;
        // Works on a copy, so the text comes out in name order while the staged list keeps the
        // order it was given.
        std::sort(pending.begin(), pending.end());
        return pending;
    }
    // The link iterators need a non-const object; this method only reads through them.
    auto& self = const_cast<CPrstSQLQuery&>(*this);
    std::vector<std::pair<std::string, std::string>> list;
    for (auto it = self._args.begin(); it != self._args.end(); ++it) {
        auto arg = it.element();
        list.emplace_back(arg->name(), arg->typeName());
    }
    return list;
}

void CPrstSQLQuery::_argsFromText(const std::string& text) {
    // Every pair is read and checked before the old arguments go.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string rest = text;
    // Each pass takes one "name:type" field. For "a:t1, b:t2" the first pass yields a and t1 and
    // leaves " b:t2", whose leading blank is trimmed in the second. A field without a colon uses
    // up the rest and goes on with an empty type.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string argName = trimmed(rest.substr(0, colon));
        std::string type;
        if (colon == std::string::npos) {
            rest.clear();
        } else {
            rest.erase(0, colon + 1);
            const size_t comma = rest.find(',');
            type = trimmed(rest.substr(0, comma));
            rest.erase(0, comma == std::string::npos ? rest.size() : comma + 1);
        }
        // Brackets would break the "[name]" placeholder. Names that differ only in case count as
        // duplicates, because placeholders are matched without regard to case.
        if (argName.find_first_of("[]=\\\r\n") != std::string::npos ||
            std::any_of(pairs.begin(), pairs.end(),
                        [&](const auto& pair) {
                            return qel_text::equalNoCase(pair.first, argName);
                        }))
            QEL_THROW(CPrstException<15>, "CPrstSQLQuery::string", CMessage(kSetFailure),
                      CMessage("Illegal argument name '%1'.") << argName);
        (void)CDBFormalFieldType(type);
        CPrstFormat(controller()->masterController()).validateType(type);
        pairs.emplace_back(argName, type);
    }
    // Assigned only after the last pair has passed. An empty text stages an empty list, which
    // removes the arguments when applied, unlike no staged list, which leaves them alone.
    _pendingArgs = pairs;
}

// "*" passes, and with _anyTarget set so does every name. Otherwise the name must equal one of the
// session's class names, including its case.
bool CPrstSQLQuery::_isKnownClassName(const std::string& name) const {
    if (name == "*" || _anyTarget)
        return true;
    const auto& names = parentSession()->classNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Sorts a copy, so the message lists the classes alphabetically and the session's own list keeps
// its order.
std::string CPrstSQLQuery::_classList() const {
    const auto& names = parentSession()->classNames();
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    std::string list;
    for (const std::string& name : sorted)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// Splits at commas and trims each field, so "x, y" gives x and y. The first unknown name throws;
// duplicates are kept. The result is only returned, so a failure changes nothing in the query.
std::vector<std::string> CPrstSQLQuery::_parseTargetClasses(const std::string& text) const {
    std::vector<std::string> names;
    std::string rest = text;
    std::string field;
    while (qel_text::token(rest, ',', field)) {
        const std::string name = trimmed(field);
        if (!_isKnownClassName(name))
            QEL_THROW(CPrstException<15>, "CPrstSQLQuery::string", CMessage(kSetFailure),
                      CMessage("Illegal target class name '%1'. Available classes are: '%2'.")
                          << name << _classList());
        names.push_back(name);
    }
    return names;
}

void CPrstSQLQuery::_targetsFromText(const std::string& text) {
    // The parser throws before the assignment takes place, so a bad list leaves the staged targets
    // as they were.
    _pendingTargets = _parseTargetClasses(text);
    if (_stored())
        _applyPending();
}

void CPrstSQLQuery::addTarget(const std::string& className) {
    // While a list is staged the new name must join it: _applyPending drops the linked targets and
    // would lose one added there. The name is not checked against the known classes here.
    if (!_stored() || _pendingTargets) {
        std::vector<std::string> names = _targetNames();
        names.push_back(className);
        _pendingTargets = names;
        return;
    }
    _targets.push_back(_newTarget(className));
}

// The record is created from the registered prototype and gets just its name; linking it to the
// query is left to the caller.
CPrstUserClassPtr<CPrstSQLTarget> CPrstSQLQuery::_newTarget(const std::string& className) {
    CPrstDBSession* session = parentSession();
    CPrstUserClassPtr<CPrstSQLTarget> target(
        session, CPrstUserClassFactory<CPrstSQLTarget>(session).createNew(
                     CPrstSQLTarget::prstClassName(), CPrstSQLTarget::targetTable(), 0, nullptr));
    target->setName(className);
    return target;
}

CPrstUserClassPtr<CPrstSQLArg> CPrstSQLQuery::_newArg(const std::string& name,
                                                      const std::string& type) {
    CPrstDBSession* session = parentSession();
    CPrstUserClassPtr<CPrstSQLArg> made(
        session, CPrstUserClassFactory<CPrstSQLArg>(session).createNew(
                     CPrstSQLArg::prstClassName(), CPrstSQLArg::argTable(), 0, nullptr));
    // The type comes first because setTypeName checks it and throws on a refused one, before the
    // record is named or reaches the caller's list.
    made->setTypeName(type);
    made->setName(name);
    return made;
}

CPrstUserClassPtr<CPrstSQLArg> CPrstSQLQuery::arg(const std::string& name) {
    return _args[name];
}

// Every key in raw must name an argument linked in _args, since its type selects the format.
// Arguments that are only staged are not found this way.
void CPrstSQLQuery::_formatArgs(const CStringMap& raw, CStringMap& formatted) {
    const CPrstFormat format(controller()->masterController());
    for (const auto& [argName, value] : raw)
        formatted.set(argName, format.execute(value, arg(argName)->typeName()));
}

bool CPrstSQLQuery::isInGroup(const CSQLQueryGroupID& group) const {
    // A staged list is going to replace the links, so it alone decides while it exists.
    if (_pendingGroups)
        return std::any_of(_pendingGroups->begin(), _pendingGroups->end(),
                           [&](const auto& g) { return g->oid() == group.value(); });
    return const_cast<CPrstSQLQuery&>(*this)._groups.contains(_groupLinkKey(group.value()));
}

// Collects the template keys of a record text into a map of their own, whose text form becomes the
// where clause.
void CPrstSQLQuery::_setWhereTemplates(const CStringMap& map) {
    CStringMap templates;
    for (const auto& [key, value] : map) {
        const std::string name = trimmed(key);
        // rfind with position 0 matches at the start only, so this is a prefix test:
        // "where_template_x" goes on, "name" is skipped.
        if (name.rfind(kDefaultTemplate, 0) != 0)
            continue;
        // The validation returns true or throws, so a key with this prefix is either stored or
        // stops the whole text.
        if (name == kDefaultTemplate || _validateWhereTemplName(name))
            templates.set(name, value);
    }
    setWhereClause(templates.empty() ? std::string() : templates.string());
}

// Parses the clause back into its keys and adds them to the given map, replacing equal keys and
// keeping the others.
void CPrstSQLQuery::whereTemplates(CStringMap& templates) const {
    for (const auto& [key, value] : CStringMap(whereClauseText()))
        templates.set(key, value);
}

bool CPrstSQLQuery::_validateWhereTemplName(const std::string& key) const {
    // "where_template_x" yields the class name "x". "where_templates" lacks the underscore and
    // "where_template_" has nothing after it; both yield an empty name and are refused.
    const std::string className =
        key.rfind(kClassTemplate, 0) == 0 ? key.substr(std::string(kClassTemplate).size()) : "";
    if (key.rfind(kClassTemplate, 0) != 0 || className.empty() || !_isKnownClassName(className))
        QEL_THROW(CPrstException<15>, "CPrstSQLQuery::_validateWhereTemplName",
                  CMessage(kSetFailure),
                  CMessage("Illegal override '%1' should be 'where_template_<class_name>'. "
                           "Available class_names are: %2.")
                      << key << _classList());
    return true;
}

void CPrstSQLQuery::_validateWhereClause() const {
    // Checks the text of all templates together, so an argument passes when one of them holds its
    // placeholder, not only when each does. The replacements happen in this copy and the stored
    // clause stays as it is.
    std::string copy = whereClauseText();
    for (const auto& arg : _argList()) {
        const std::string placeholder = "[" + arg.first + "]";
        if (!qel_text::replaceFirstUnescaped(copy, placeholder, "dummy_expansion"))
            QEL_THROW(CPrstException<14>, "CPrstSQLQuery::_validateWhereClause",
                      CMessage("Failed to validate SQL where clause."),
                      CMessage("Unable to resolve parameter '%1' in '%2'.")
                          << placeholder << whereClauseText());
    }
}

// The lambda applies the whole staged state, so arguments and targets that are still waiting are
// linked along with the groups.
void CPrstSQLQuery::_groupsFromText(const std::string& text) {
    _stageGroups(_pendingGroups, text, "CPrstSQLQueryGroup::_groups",
                 "Cannot find sql query group with id '%1'.", [this] { _applyPending(); });
}

void CPrstSQLQuery::_dropArgs() {
    // The records are remembered before the links go, because the list cannot be walked to them
    // afterwards. They are deleted later, in _dropArgsAndTargets.
    for (auto it = _args.begin(); it != _args.end(); ++it)
        _droppedArgs.push_back(it.element());
    _args.remove();
}

void CPrstSQLQuery::_dropTargets() {
    for (auto it = _targets.begin(); it != _targets.end(); ++it)
        _droppedTargets.push_back(it.element());
    _targets.remove();
}

void CPrstSQLQuery::removeArgs() {
    // emplace stages an empty list, which means "no arguments"; a reset would mean "nothing
    // staged" and bring the linked ones back into view.
    if (!_stored() || _pendingArgs)
        _pendingArgs.emplace();
    else
        _dropArgs();
}

// Follows the pattern of removeArgs. With no target left, validateTarget refuses every class,
// since not even "*" remains.
void CPrstSQLQuery::removeTargetClasses() {
    if (!_stored() || _pendingTargets)
        _pendingTargets.emplace();
    else
        _dropTargets();
}

size_t CPrstSQLQuery::groupCount() const {
    return _groupCount(_groups, _pendingGroups);
}

// Replaces linked records by the staged ones, each list as a whole. The query must be stored by
// now; until then its callers leave the lists staged or wait for commit.
void CPrstSQLQuery::_applyPending() {
    if (_pendingArgs) {
        // The old arguments go first, so a new argument with the name of an old one is inserted
        // into an empty list.
        _dropArgs();
        for (const auto& [argName, type] : *_pendingArgs)
            _args.insert(argName, _newArg(argName, type));
        // Reset only after the loop, so a throw while records are being made leaves the list
        // staged.
        _pendingArgs.reset();
    }
    if (_pendingTargets) {
        _dropTargets();
        for (const std::string& name : *_pendingTargets)
            _targets.push_back(_newTarget(name));
        _pendingTargets.reset();
    }
    // Called without a test of its own here, unlike the two lists above, so _linkPending also has
    // to cope with nothing being staged.
    _linkPending(_groups, _pendingGroups);
}

// Writes the query, its staged lists and the removal of dropped records as one unit of work, which
// counts as complete only when done is reached.
void CPrstSQLQuery::commit(int32_t argument, int32_t mode) {
    // The records the query owns go with it, in the same transaction.
    CPrstUnitOfWork work(parentSession(), queryTable());
    // On a deleted query the arguments and targets are just noted for deletion; the links are not
    // removed here as _dropArgs would do.
    if (isDeleted()) {
        for (auto it = _args.begin(); it != _args.end(); ++it)
            _droppedArgs.push_back(it.element());
        for (auto it = _targets.begin(); it != _targets.end(); ++it)
            _droppedTargets.push_back(it.element());
    }
    _commitStaged(
        argument, mode, _pendingArgs || _pendingTargets || _pendingGroups,
        [this] { _applyPending(); },
        [this] { _recheckGroups<CPrstSQLQueryGroup>(_groups, moveTexts()); },
        CPrstSQLQueryGroup::linkTable());
    // Has to follow _commitStaged, whose callback runs _applyPending and can add further records
    // to the dropped lists.
    _dropArgsAndTargets();
    work.done();
    // Comes after done, so the moves are kept when something in the transaction throws.
    _forgetMoves();
}

void CPrstSQLQuery::_dropArgsAndTargets() {
    const auto drop = [](auto& records) {
        while (!records.empty()) {
            auto& record = records.back();
            // A record that can no longer be loaded has nothing left to delete and just leaves the
            // list.
            if (record._tryLoad() && record.get() != nullptr) {
                // A record already marked as deleted is not removed a second time, but its commit
                // is still needed.
                if (!record->isDeleted())
                    record->remove();
                record->commit(kPrstArgument, kPrstDBMode);
            }
            // Popped only after its commit, so a throw leaves this record and the ones before it
            // in the list. The reference taken above is invalid from here on.
            records.pop_back();
        }
    };
    drop(_droppedArgs);
    drop(_droppedTargets);
}

std::vector<std::string> CPrstSQLQuery::_targetNames() const {
    // An empty staged list counts as well: it returns no names, even if targets are still linked.
    if (_pendingTargets)
        return *_pendingTargets;
    auto& self = const_cast<CPrstSQLQuery&>(*this);
    std::vector<std::string> names;
    for (auto it = self._targets.begin(); it != self._targets.end(); ++it)
        names.push_back(it.element()->name());
    return names;
}

const CPrstSQLQuery::MoveTexts& CPrstSQLQuery::moveTexts() {
    static const MoveTexts texts{"CPrstSQLQuery::move", "Cannot find sql query group %1.",
                                 "Cannot find sql query %1 in sql query group %2.",
                                 "Cannot find SQL query group %1.", "No such group."};
    return texts;
}

void CPrstSQLQuery::move(int32_t source, int32_t destination, uint8_t mode) {
    _moveBetweenGroups<CPrstSQLQueryGroup>(_groups, source, destination, mode, moveTexts(),
                                           name());
}

// Translates a key of the text form into a qualified column. The three special keys do not follow
// the general rule: the templates map to WHERE_CLAUSE, and targets and arguments sit under the
// aliases SQT and SQA.
std::string CPrstSQLQuery::sqlColumn(const std::string& key) const {
    if (key == kDefaultTemplate)
        return "T.WHERE_CLAUSE";
    if (key == "target_classes")
        return "SQT.NAME";
    if (key == "args")
        return "SQA.NAME";
    // Compares in upper case, since _columnsOf returns upper-case names. The key becomes part of
    // SQL text, so one that is not a known column must stop here. It is returned as written: "tag"
    // gives "T.tag".
    if (_columnsOf(prstClassName()).count(upper(key)) == 0)
        QEL_THROW(CException, "CPrstSQLQuery::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a query record.") << key,
                  CMessage("No such attribute."));
    return "T." + key;
}

// Returns quietly when the list holds the class or "*"; the comparison is case-sensitive.
void CPrstSQLQuery::validateTarget(const std::string& className) const {
    for (const std::string& name : _targetNames())
        if (name == "*" || name == className)
            return;
    QEL_THROW(CPrstException<15>, "CPrstSQLQuery::validateTarget",
              CMessage("Invalid target class '%1' for query.") << className,
              CMessage("Acceptable classes are '%1'.") << targetClasses());
}

CPrstUserClassPtr<CPrstSQLTarget> CPrstSQLQuery::_findTarget(const std::string& className) {
    // While a list is staged the linked targets are about to be replaced, so they are not
    // searched.
    if (!_pendingTargets)
        for (auto it = _targets.begin(); it != _targets.end(); ++it)
            if (it.element()->name() == className)
                return it.element();
    // A pointer with just the session and no record stands for "not found", so callers have to
    // test it.
    return CPrstUserClassPtr<CPrstSQLTarget>(parentSession());
}

// Joins the names with plain commas, the form _parseTargetClasses splits again; a query without
// targets gives an empty text.
std::string CPrstSQLQuery::targetClasses() const {
    std::string names;
    for (const std::string& name : _targetNames())
        names += (names.empty() ? "" : ",") + name;
    return names;
}

std::string CPrstSQLQuery::targetClasses(const CPrstSQLQuery& query) {
    return query.targetClasses();
}

std::string CPrstSQLQuery::whereTemplate(const std::string& className) const {
    const CStringMap templates(whereClauseText());
    const std::string own = kClassTemplate + className;
    // A class's own template wins as soon as its key exists, even with an empty text. The default
    // is used only when there is no such key, and with neither the result is empty.
    if (templates.exists(own))
        return templates.get(own);
    return templates.getOr(kDefaultTemplate, std::string());
}

// Returns one translated value for each argument of the query, filed under the argument's name
// instead of the request key. Request keys that belong to no argument are ignored.
CStringMap CPrstSQLQuery::_validate(bool required, const CStringMap& arguments) const {
    CStringMap values(true);
    for (const auto& [argName, type] : _argList()) {
        const std::string shortKey = _shortParamKey(argName);
        const std::string longKey = _longParamKey(argName);
        // The short key wins when both are given. The pointer refers to the two strings above, or
        // is null when neither key is present.
        const std::string* key = arguments.exists(shortKey)  ? &shortKey
                                 : arguments.exists(longKey) ? &longKey
                                                             : nullptr;
        if (key == nullptr)
            QEL_THROW(CPrstException<11>, "CPrstSQLQuery::_validate",
                      CMessage("Failed to execute query."),
                      CMessage("Missing parameter '%1' of type '%2', formatted as '%3' or '%4'.")
                          << argName << type << shortKey << longKey);
        const std::string& value = arguments.get(*key);
        // An empty value is an error only when values are required; otherwise it goes on and is
        // later bound as one empty parameter.
        if (required && value.empty())
            QEL_THROW(CPrstException<11>, "CPrstSQLQuery::_validate",
                      CMessage("Failed to execute query."),
                      CMessage("Parameter '%1' of type '%2', formatted as '%3' or '%4' cannot be "
                               "empty.")
                          << argName << type << shortKey << longKey);
        values.set(argName, _translateParamValue(type, value));
    }
    return values;
}

std::string CPrstSQLQuery::_translateParamValue(const std::string& type,
                                               const std::string& value) const {
    CPrstContext* context = _queryContext();
    // A number is taken to be an id or a rights value already. Without a context, or with its flag
    // set, names are left untranslated as well.
    if (CNumberConversion::isNumber(value) || context == nullptr || context->flag())
        return value;
    const int32_t code = CDBFormalFieldType(type).code();
    const CPrstResourceTranslator translator(context);
    // These four types can be given by name and are turned into their stored values; a value of
    // another type is returned as it came.
    switch (code) {
    case CDBFieldType::DomainId:
        return translator.domainIDs(value);
    case CDBFieldType::DomainGroupId:
        return translator.domainGroupIDs(value);
    case CDBFieldType::AccessId:
        return translator.accessIDs(value);
    case CDBFieldType::AccessRights:
        return translator.rightsValue(value);
    default:
        return value;
    }
}

// Returns the column names of a class in upper case, read from the attributes of its registered
// prototype.
std::set<std::string> CPrstSQLQuery::_columnsOf(const std::string& className) const {
    std::string prototypeName = className;
    // A name listed as a type name is replaced by its class name, the one prototypes are looked up
    // by. Other names are used as they stand.
    for (const CPrstGenericClassNames::Names& names : CPrstGenericClassNames::all())
        if (names.typeName == className)
            prototypeName = names.className;
    std::set<std::string> columns;
    CPrstAbstractFactory* registry = parentSession()->abstractFactory();
    // Without a prototype the set is empty, without even PK, so sqlColumn then refuses a key that
    // is not one of its special ones.
    if (registry == nullptr || !registry->hasPrototype(prototypeName))
        return columns;
    const CPrstUserBase* prototype = registry->prototypeObject(prototypeName);
    // Attribute keys begin with the name of what they belong to and a backslash; the test keeps
    // those of the prototype itself and drops the rest.
    const std::string prefix = prototype->prstID().simpleID().prototype() + "\\";
    for (const auto& [key, attribute] : prototype->attributes())
        if (key.rfind(prefix, 0) == 0)
            columns.insert(upper(attribute->columnName()));
    // Added by hand, so the key column is accepted even when no attribute carries it.
    columns.insert("PK");
    return columns;
}

// Builds the where text for one class and appends its parameters to the given list. Each argument
// needs an entry in values, even if empty, and its placeholder in the template chosen for this
// class. Values go into the parameters and leave just question marks in the text.
std::string CPrstSQLQuery::_createWhereClause(const CStringMap& values,
                                              const std::string& className,
                                              Parameters& parameters) const {
    std::string templ = whereTemplate(className);
    // A template that is more than literal text is evaluated first, and its results are joined
    // without a separator. No argument value is in the text at this point, so none is evaluated as
    // an expression.
    if (!CExpression::isLiteralText(templ)) {
        CExpression expression(controller()->masterController()->expressionContext(), templ);
        templ.clear();
        for (const CVariant& value : *expression)
            templ += value.string();
    }
    const std::vector<std::pair<std::string, std::string>> args = _argList();
    // Placeholders and values match without regard to case, so names must differ so too.
    for (size_t a = 0; a < args.size(); ++a)
        for (size_t b = a + 1; b < args.size(); ++b)
            if (qel_text::equalNoCase(args[a].first, args[b].first))
                QEL_THROW(CPrstException<14>, "CPrstSQLQuery::_createWhereClause",
                          CMessage("Failed to create SQL where clause."),
                          CMessage("Illegal argument name '%1'.") << args[b].first);
    for (const auto& arg : args)
        if (!values.exists(arg.first))
            QEL_THROW(CPrstException<14>, "CPrstSQLQuery::_createWhereClause",
                      CMessage("Failed to create SQL where clause."),
                      CMessage("Missing argument for parameter '%1' in '%2'.")
                          << arg.first << whereClauseText());
    // Escapes become template text; the first placeholder of each argument outside literals
    // becomes its bound marks; no value is ever part of the text.
    CSQLWhereTemplate parsed(templ);
    // One placeholder as a half-open range, begin to end, in the parsed text, with the parameters
    // that take its place.
    struct Placed {
        size_t begin;
        size_t end;
        Parameters bound;
    };
    std::vector<Placed> places;
    // Remembers the first argument without a placeholder. It points into args, which outlives
    // every use below.
    const std::string* unresolved = nullptr;
    const CPrstFormat format(controller()->masterController());
    for (const auto& [argName, type] : args) {
        Placed place;
        // begin and end have no value until this call succeeds, so a place is added to the list
        // only in that case.
        if (!parsed.takePlaceholder(argName, place.begin, place.end)) {
            if (unresolved == nullptr)
                unresolved = &argName;
            continue;
        }
        const int32_t code = CDBFormalFieldType(type).code();
        const std::string& tag = CDBFieldType::tagOf(code);
        // Rights given by name are bits already: formatting them again would read the number
        // as a rights text.
        const std::string& value = values.get(argName);
        const std::string formatted =
            code == CDBFieldType::AccessRights && CNumberConversion::isNumber(value)
                ? value
                : format.execute(value, type);
        // These types bind the whole text as one parameter, commas included. An empty value
        // belongs here too: splitting it would give no item, and the placeholder would be left
        // without a mark.
        if (formatted.empty() || code == CDBFieldType::String || code == CDBFieldType::Any ||
            code == CDBFieldType::CObject || code == CDBFieldType::Expr ||
            code == CDBFieldType::BootProto || code == CDBFieldType::HexStore ||
            code == CDBFieldType::AccessRights) {
            place.bound.push_back({argName, tag, undoubled(formatted)});
        } else {
            std::string rest = formatted;
            std::string item;
            // Other types may hold a list, with one parameter for each item: "1,2,3" binds three
            // values, and "x in ([ids])" becomes "x in (?,?,?)".
            while (qel_text::token(rest, ',', item))
                place.bound.push_back({argName, tag, item});
        }
        places.push_back(std::move(place));
    }
    // What the template says is refused first: a placeholder hidden by refused text is no
    // missing one.
    const std::set<std::string> columns = _columnsOf(className);
    // An empty template is left out here, so that an argument without a placeholder is reported
    // first; its own check follows further down.
    if (!parsed.empty())
        parsed.check(columns, className);
    if (unresolved != nullptr)
        QEL_THROW(CPrstException<14>, "CPrstSQLQuery::_createWhereClause",
                  CMessage("Failed to create SQL where clause."),
                  CMessage("Unable to resolve parameter '%1' in '%2'.")
                      << "[" + *unresolved + "]" << whereClauseText());
    // With no template text there is nothing to replace, and the parameters stay as the caller
    // passed them.
    if (parsed.empty()) {
        parsed.check(columns, className);
        return std::string();
    }
    // The marks stand in text order, and so must their parameters.
    std::sort(places.begin(), places.end(),
              [](const Placed& a, const Placed& b) { return a.begin < b.begin; });
    // The caller's list may already hold entries, so only what is added from here on is compared
    // with the marks.
    const size_t before = parameters.size();
    std::string where;
    size_t copied = 0;
    // Copies the text between placeholders and puts the marks in. With one value for a and two for
    // b, "x = [a] and y in ([b])" becomes "x = ? and y in (?,?)". The subtraction relies on places
    // being sorted and not overlapping.
    for (const Placed& place : places) {
        where += parsed.text().substr(copied, place.begin - copied);
        for (size_t n = 0; n < place.bound.size(); ++n)
            where += n == 0 ? "?" : ",?";
        parameters.insert(parameters.end(), place.bound.begin(), place.bound.end());
        copied = place.end;
    }
    where += parsed.text().substr(copied);
    // Counts the marks in the finished text. A further mark brought in by the template itself
    // would shift the values bound after it, so unequal numbers are refused.
    if (CSQLWhereTemplate::marks(where) != parameters.size() - before)
        QEL_THROW(CPrstException<14>, "CPrstSQLQuery::_createWhereClause",
                  CMessage("Failed to create SQL where clause."),
                  CMessage("The where text '%1' holds %2 marks for %3 parameters.")
                      << where << static_cast<uint32_t>(CSQLWhereTemplate::marks(where))
                      << static_cast<uint32_t>(parameters.size() - before));
    return where;
}

// Produces the where text, parameters and join for one run of the query. The given parameters are
// replaced, not extended.
void CPrstSQLQuery::prepare(bool required, const CStringMap& arguments,
                            const std::string& className, std::string& where,
                            Parameters& parameters, std::string& join) const {
    const CStringMap values = _validate(required, arguments);
    // Everything is built in locals and handed over at the end, so a throw leaves the caller's
    // where, parameters and join unchanged. _createWhereClause is evaluated as an argument, so its
    // parameters are in made before the interval adds its two.
    Parameters made;
    const std::string text =
        _applyModTimeInterval(_createWhereClause(values, className, made), arguments, made);
    where = text;
    parameters = made;
    join = autojoin();
}

std::string CPrstSQLQuery::_applyModTimeInterval(const std::string& where,
                                                 const CStringMap& arguments,
                                                 Parameters& parameters) const {
    // The interval is optional; without the key, text and parameters pass through unchanged.
    if (!arguments.exists("q.mod_time_interval"))
        return where;
    std::string rest = arguments.get("q.mod_time_interval");
    std::string first;
    std::string second;
    // Takes the first two fields, so "t1,t2" gives the lower and the upper bound. Fields after the
    // second are not read.
    if (!qel_text::token(rest, ',', first) || !qel_text::token(rest, ',', second))
        QEL_THROW(CPrstException<11>, "CPrstSQLQuery::prepare",
                  CMessage("Failed to execute query."),
                  CMessage("The modification time interval '%1' needs two times.")
                      << arguments.get("q.mod_time_interval"));
    const CPrstFormat format(controller()->masterController());
    // Appended behind the parameters of the where text, because the two marks of the bounds also
    // stand after it.
    for (const std::string* time : {&first, &second})
        parameters.push_back(
            {"mod_time", CDBFieldType::dbTypeTimeStamp(), format.execute(*time, "time_stamp")});
    const std::string bounds = "T.mod_time >= ? and T.mod_time <= ?";
    // The parentheses keep an "or" in the where text together: "a or b" becomes "(a or b) and
    // (...)". Without them the bounds would apply to b alone.
    return where.empty() ? bounds : "(" + where + ") and (" + bounds + ")";
}

// The member bodies come from the .inl files included at the top, so the record's base classes are
// instantiated here.
template class CIPersistentObject<CPrstSQLQuery>;
template class CFirstClassObject<CPrstSQLQuery>;
template class CPersistentSecuredObject<CPrstSQLQuery>;

// The group link takes three instantiations, one for each layer of its attribute class; the
// query's end has index 1.
template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLQueryGroup>;
template class CPrstBiLink2ManyAttr<CPrstSQLQuery, CPrstSQLQueryGroup, CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<CPrstSQLQuery, CPrstSQLQueryGroup,
                                      CPrstBiLink2OrderedMany, 1>;
// The target and argument lists share the one-way link base, so both need it instantiated for
// their element type.
template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLTarget>;
template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLArg>;

} // namespace qel
