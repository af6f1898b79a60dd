// class_a/prst_generic/CPrstSQLQuery.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.h"
#include "class_a/oodb_persistence/CPrstLinkByNameAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstSQLArg.h"
#include "class_a/prst_generic/CPrstSQLTarget.h"
#include "class_a/prst_generic/CPrstSecuredQuery.h"
#include "class_a/prst_generic/CSQLQueryGroupID.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CPrstSQLQueryGroup;

/// A stored SQL query in "qel_sql_query": a named, parameterised WHERE clause with its where
/// templates ("where_template" and "where_template_<class>"), typed arguments (owned, by
/// name), target classes (owned) and SQL query groups (a bidirectional ordered link). Edited
/// through its key=value text form; prepared into a WHERE text whose argument values are bound
/// parameters, never SQL text.
class CPrstSQLQuery : public CPrstSecuredQuery<CPrstSQLQuery> {
public:
    using Args = CPrstLinkByNameAttr<CPrstSQLQuery, CPrstSQLArg>;
    using Targets = CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLTarget>;
    using Groups = CPrstBiLinkByIndexAttr<CPrstSQLQuery, CPrstSQLQueryGroup,
                                          CPrstBiLink2OrderedMany, 1>;
    /// One bound parameter of a prepared WHERE text: the argument's name, its database type
    /// tag and its value as text.
    struct Parameter {
        std::string name;
        std::string typeTag;
        std::string value;
    };
    using Parameters = std::vector<Parameter>;

    explicit CPrstSQLQuery(CPrstContext* context, bool persistent = true);
    CPrstSQLQuery(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstSQLQuery(CPrstController* controller, const CPrstID& id, int);
    ~CPrstSQLQuery() override;

    static const std::string& prstClassName();
    static const std::string& queryTable();
    static const std::string& autojoinColumnName();
    static const std::string& tagColumnName();
    static const std::string& targetClassesAttrName();
    static const std::string& queryArgsAttrName();
    /// The two ends of the link between queries and query groups, shared with the groups.
    static const std::string& queryGroupsAttrName();
    static const std::string& queryMembersAttrName();
    /// Registers the prototypes of the query's link rows and of its arguments and targets.
    static void registerLinkPrototypes(CPrstDBSession* session);

    std::string name() const { return _name.value(); }
    void setName(const std::string& name) { _name.value(name); }
    std::string description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    std::string autojoin() const { return _autojoin.value(); }
    void setAutojoin(const std::string& text) { _autojoin.value(text); }
    /// The where templates as the text of a string map.
    std::string whereClauseText() const { return _whereClause.value(); }
    void setWhereClause(const std::string& text) { _whereClause.value(text); }
    /// Copies every where template into the map, replacing values of keys already there.
    void whereTemplates(CStringMap& templates) const;
    /// The template the class uses: its own (even empty), else the default, else empty.
    std::string whereTemplate(const std::string& className) const;
    std::string tag() const { return _tag.value(); }
    void setTag(const std::string& tag) { _tag.value(tag); }
    void setAcceptAnyTarget(bool any) { _anyTarget = any; }

    Args& args() { return _args; }
    Targets& targets() { return _targets; }
    Groups& groups() { return _groups; }

    /// Applies a key=value text ("name" and "tag" required); lists are checked whole before
    /// they replace the record's. The keys before a failing one stay applied; nothing is
    /// committed.
    void string(const std::string& text) override;
    std::string string() const override;
    std::string sqlColumn(const std::string& key) const override;
    /// Lists set from text on a query not stored yet are linked once its first commit gave it
    /// a key; the commit then writes the links too, all in one transaction.
    void commit(int32_t argument, int32_t mode) override;
    std::string levelClassName() const override { return prstClassName(); }

    /// Replaces the group memberships by the groups a comma list names (a name first, else
    /// an object id); a field that names no group changes nothing.
    void _groupsFromText(const std::string& text);
    /// Moves the query from one SQL query group to another; both groups are found and may be
    /// written before anything changes, so a failed move changes nothing. Nothing is committed.
    void move(int32_t source, int32_t destination, uint8_t mode);
    /// The failure texts of move; a commit that finds a linked group gone uses its reason.
    static const MoveTexts& moveTexts();
    /// Raises unless a target is "*" or the class.
    void validateTarget(const std::string& className) const;
    /// The query's target record of the name; empty when it has none (or the list is staged).
    CPrstUserClassPtr<CPrstSQLTarget> _findTarget(const std::string& className);
    /// The target class names in link order joined by ",".
    std::string targetClasses() const;
    static std::string targetClasses(const CPrstSQLQuery& query);
    /// Appends a target of the class; on a query not stored yet, at its first commit.
    void addTarget(const std::string& className);
    /// Empty the argument or target list; the records go at the next commit (on a query not
    /// stored yet, the list its first commit links is emptied).
    void removeArgs();
    void removeTargetClasses();
    /// The number of groups the query is in.
    size_t groupCount() const;
    /// The argument of the name; an absent name throws.
    CPrstUserClassPtr<CPrstSQLArg> arg(const std::string& name);
    /// Whether the query is a member of the group.
    bool isInGroup(const CSQLQueryGroupID& group) const;
    /// The WHERE text for the class with one "?" per argument placeholder, the parameters in
    /// the order of their marks, and the join text. Argument values come from "q.<name>" or
    /// "query.<name>"; with required set an empty value is an error.
    void prepare(bool required, const CStringMap& arguments, const std::string& className,
                 std::string& where, Parameters& parameters, std::string& join) const;
    /// The argument values by name (keys without regard to case), names translated to ids
    /// for the domain, domain-group, account and access-rights types.
    CStringMap _validate(bool required, const CStringMap& arguments) const;
    /// The keys a caller gives an argument's value under: "q.<name>", else "query.<name>".
    std::string _shortParamKey(const std::string& name) const { return "q." + name; }
    std::string _longParamKey(const std::string& name) const { return "query." + name; }
    /// The value as the records hold it: names of domains, domain groups and accounts and a
    /// rights text become numbers, unless the value is a decimal number or the context asks
    /// for object ids (the type is not read then).
    std::string _translateParamValue(const std::string& type, const std::string& value) const;
    /// The template of the class with the first placeholder of each argument outside literals
    /// replaced by its "?" marks and the parameters, in text order; escapes of the template
    /// are expanded first. The template must be a condition over the class's own columns
    /// (CSQLWhereTemplate); argument names differing only in letter case are refused.
    std::string _createWhereClause(const CStringMap& values, const std::string& className,
                                   Parameters& parameters) const;
    void _validateWhereClause() const;
    /// The upper-case columns of the registered attributes of the class's own table, and
    /// "PK"; empty without a prototype of the class (a class or type name).
    std::set<std::string> _columnsOf(const std::string& className) const;
    bool _validateWhereTemplName(const std::string& key) const;
    /// Sets WHERE_CLAUSE to the record text's where templates ("where_template" and valid
    /// "where_template_<class>" keys, trimmed); a bad key throws and changes nothing.
    void _setWhereTemplates(const CStringMap& map);
    /// The trimmed class names of a comma list, each checked; a bad one throws.
    std::vector<std::string> _parseTargetClasses(const std::string& text) const;
    CPrstUserClassPtr<CPrstSQLTarget> _newTarget(const std::string& className);
    /// A new argument record; a type no value format has throws.
    CPrstUserClassPtr<CPrstSQLArg> _newArg(const std::string& name, const std::string& type);
    /// Each raw value formatted under its argument's type, into the second map.
    void _formatArgs(const CStringMap& raw, CStringMap& formatted);
    /// The where text with the "q.mod_time_interval" bounds as two bound time stamps: the
    /// condition alone for an empty text, else "(<where>) and (<condition>)". An interval of
    /// fewer than two times throws.
    std::string _applyModTimeInterval(const std::string& where, const CStringMap& arguments,
                                      Parameters& parameters) const;
    /// "*", a class the session lists (exactly), or any name while the flag is set.
    bool _isKnownClassName(const std::string& name) const;

private:
    void _argsFromText(const std::string& text);
    void _targetsFromText(const std::string& text);
    std::string _classList() const;
    /// The arguments and targets are the query's own; then the common end of construction.
    bool _finishLists();
    std::vector<std::pair<std::string, std::string>> _argList() const;
    std::vector<std::string> _targetNames() const;
    bool _stored() const { return id().simpleID().pk() >= 0; }
    void _applyPending();
    void _dropArgs();
    void _dropTargets();
    void _dropArgsAndTargets();

    // The join text and the tag start empty in every form.
    CPrstAttr<std::string> _name = _textColumn("NAME");
    CPrstAttr<std::string> _description = _textColumn("DESCRIPTION");
    CPrstAttr<std::string> _autojoin =
        _column("AUTOJOIN", CDBFieldType::dbTypeString(), std::string());
    CPrstAttr<std::string> _whereClause = _textColumn("WHERE_CLAUSE");
    CPrstAttr<std::string> _tag = _column("TAG", CDBFieldType::dbTypeString(), std::string());
    // The links start in the constructors, where the group class is complete.
    Args _args;
    Targets _targets;
    Groups _groups;
    bool _constructed = _finishLists();
    bool _anyTarget = false;
    std::optional<std::vector<std::pair<std::string, std::string>>> _pendingArgs;
    std::optional<std::vector<std::string>> _pendingTargets;
    PendingGroups<CPrstSQLQueryGroup> _pendingGroups;
    // Owned records whose links went: removed from the database with the next commit.
    std::vector<CPrstUserClassPtr<CPrstSQLArg>> _droppedArgs;
    std::vector<CPrstUserClassPtr<CPrstSQLTarget>> _droppedTargets;
};

// The pointer to the record and its base, compiled once, in CPrstSQLQueryPtr.cpp.
extern template class CGeneralPtr<CPrstSQLQuery, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                                  CNoObjectLockPolicy, CConstructorDeepCopyPolicy,
                                  CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstSQLQuery>;
extern template class CIPersistentObject<CPrstSQLQuery>;
extern template class CFirstClassObject<CPrstSQLQuery>;
extern template class CPersistentSecuredObject<CPrstSQLQuery>;

// The links' members, compiled once, in CPrstSQLQuery.cpp.
extern template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLQueryGroup>;
extern template class CPrstBiLink2ManyAttr<CPrstSQLQuery, CPrstSQLQueryGroup,
                                           CPrstBiLink2OrderedMany, 1>;
extern template class CPrstBiLinkByIndexAttr<CPrstSQLQuery, CPrstSQLQueryGroup,
                                             CPrstBiLink2OrderedMany, 1>;
extern template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLTarget>;
extern template class CPrstLink2ManyAttr<CPrstSQLQuery, CPrstSQLArg>;

} // namespace qel
