// class_a/prst_generic/CPrstSNMPQuery.cpp
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/standard/CStringMap.h"

#include <cstdio>
#include <cstdlib>

namespace qel {

namespace {
// Builds stored SNMP query records, reads and writes their text form and keeps their group links.
// A text goes through string(text), which sets the attributes key by key and then hands the group
// list to _groupsFromText; string() writes the same keys back. Groups that cannot be linked yet
// wait in _pendingGroups, which the readers consult too, until commit links them. addGroup and
// move work on the links themselves, and commit checks the linked groups again before it forgets
// the moves.
const std::string& table() {
    return CPrstSNMPQuery::queryTable();
}
// CPrstSNMPQueryGroup::linkTable() returns the same text, and commit passes that one on, so the
// two must change together.
const char* const kGroupLinks = "qel_snmp_grp_links";
} // namespace

// One member initializer for all three constructors, which a function could not supply.
// "GROUP_MEMBERS" is also what CPrstSNMPQueryGroup::peerColumn() returns.
#define QEL_SNMP_QUERY_GROUPS                                                                      \
    _groups("GROUP_MEMBERS", table(),                                                              \
            CPrstID(CPrstNames::biLink2OrderedMany(), 0, CPrstSimpleID(kGroupLinks, -1)),          \
            "QUERY_MEMBERS", this, kGroupLinks, 1, "")

// The columns start from the initializers in the class. _constructed is declared after _groups, so
// _finishConstruction receives a link that is already built.
CPrstSNMPQuery::CPrstSNMPQuery(CPrstContext* context, bool persistent)
    : CPrstSecuredQuery(context, persistent), QEL_SNMP_QUERY_GROUPS {}

CPrstSNMPQuery::CPrstSNMPQuery(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstSecuredQuery(context, id, persistent), QEL_SNMP_QUERY_GROUPS {}

// The unnamed int is not read; it tells this overload apart from the ones that take a context.
CPrstSNMPQuery::CPrstSNMPQuery(CPrstController* controller, const CPrstID& id, int)
    : CPrstSecuredQuery(controller, id, 0), QEL_SNMP_QUERY_GROUPS {}

#undef QEL_SNMP_QUERY_GROUPS

CPrstSNMPQuery::~CPrstSNMPQuery() = default;

// The name is a local static, built on first use, so the returned reference stays valid and does
// not depend on the initialization order of other units.
const std::string& CPrstSNMPQuery::prstClassName() {
    static const std::string name("CPrstSNMPQuery");
    return name;
}

const std::string& CPrstSNMPQuery::queryTable() {
    static const std::string name("qel_snmp_query");
    return name;
}

// The rows are registered under the class name that the id of _groups carries, so both uses of
// biLink2OrderedMany must agree.
void CPrstSNMPQuery::registerLinkPrototypes(CPrstDBSession* session) {
    CPrstUserClassFactory<Groups::Row>(session).registerPrototype<Groups::Row>(
        CPrstNames::biLink2OrderedMany());
}

// Link keys take signed ids, so a group number above 2147483647 does not survive the cast as the
// same number.
bool CPrstSNMPQuery::hasGroupLink(uint32_t group) {
    return _groups.contains(groupKey(static_cast<int32_t>(group)));
}

size_t CPrstSNMPQuery::groupCount() const {
    return _groupCount(_groups, _pendingGroups);
}

void CPrstSNMPQuery::string(const std::string& text) {
    const CStringMap map(text);
    static const char* const kFailure = "Failed to set an SMP query record from text.";
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    // An absent name and an empty one are treated alike: both end here.
    if (map.getOr("name", std::string()).empty())
        QEL_THROW(CPrstException<14>, "CPrstSNMPQuery::string", CMessage(kFailure),
                  CMessage("Missing key 'name'."));
    _checkName(map.get("name"), "CPrstSNMPQuery::string", kFailure);
    setName(map.get("name"));
    setDescription(map.getOr("description", description()));
    setPrefixName(map.getOr("prefix_name", prefixName()));
    setObjectName(map.getOr("object_name", objectName()));
    // hasValue keeps an empty text away from atof, which would turn it into 0. A text that does
    // not start with a number also gives 0, without an error.
    if (map.hasValue("multiplier"))
        setMultiplier(static_cast<float>(std::atof(map.get("multiplier").c_str())));
    // Pairs each key with the address of its attribute. The loop offers the current value as the
    // default, so an absent key writes back what was there.
    const std::pair<const char*, CPrstAttr<int32_t>*> numbers[] = {
        {"max_samples", &_maxSamples}, {"sample_interval", &_sampleInterval},
        {"alarm_low", &_alarmLow},     {"alarm_high", &_alarmHigh},
        {"warn_low", &_warnLow},       {"warn_high", &_warnHigh}};
    for (const auto& [key, attribute] : numbers)
        attribute->value(map.getLongOr(key, attribute->value()));
    setUnit(map.getOr("unit", unit()));
    // A refusal here comes after the attributes were set, but before the memberships and groups
    // change.
    _refuseDomainKeys(map, "CPrstSNMPQuery::string", kFailure);
    securedObject().securedMemberships().addMembershipIfAbsent(CDomainID(1), 1);
    if (map.exists("groups"))
        _groupsFromText(map.get("groups"));
    _modTimeFromText(map);
}

// Writes the keys that string(text) reads, plus the modification time. The groups come from the
// staged list or the links, through _groupsText.
std::string CPrstSNMPQuery::string() const {
    CStringMap map;
    map.setLong("oid", oid());
    map.set("mod_time", modTime().dateUTC());
    map.set("name", name());
    map.set("description", description());
    map.set("prefix_name", prefixName());
    map.set("object_name", objectName());
    map.set("unit", unit());
    map.set("groups", _groupsText(_groups, _pendingGroups));
    // %g writes at most six significant digits, so 0.1f appears as 0.1 and not with the digits of
    // its double value; 64 characters are ample for that.
    char multiplierText[64];
    std::snprintf(multiplierText, sizeof multiplierText, "%g", static_cast<double>(multiplier()));
    map.set("multiplier", multiplierText);
    map.setLong("max_samples", maxSamples());
    map.setLong("sample_interval", sampleInterval());
    map.setLong("alarm_low", alarmLow());
    map.setLong("alarm_high", alarmHigh());
    map.setLong("warn_low", warnLow());
    map.setLong("warn_high", warnHigh());
    return _recordText(map, "CPrstSNMPQuery::string",
                       "Cannot write an SNMP query record as text.");
}

void CPrstSNMPQuery::_postConstruction(int32_t flag) {
    // Read before the base step runs, so the test below sees the state the record had on entry.
    const bool fresh = _sequenceNumber() < 0;
    CPrstSecuredQuery::_postConstruction(flag);
    if (flag != 0 && fresh && !isPrototypeInstance())
        securedObject().securedMemberships().addMembershipIfAbsent(CDomainID(2), 0);
}

CGeneralPtr<CQuerySpec> CPrstSNMPQuery::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

// The lambda lets _stageGroups link what it placed in _pendingGroups; commit passes the same call
// for groups that had to wait.
void CPrstSNMPQuery::_groupsFromText(const std::string& text) {
    _stageGroups(_pendingGroups, text, "CPrstSNMPQueryGroup::_groups",
                 "Cannot find snmp query group with id '%1'.",
                 [this] { _linkPending(_groups, _pendingGroups); });
}

void CPrstSNMPQuery::commit(int32_t argument, int32_t mode) {
    _commitStaged(
        argument, mode, _pendingGroups.has_value(),
        [this] { _linkPending(_groups, _pendingGroups); },
        [this] { _recheckGroups<CPrstSNMPQueryGroup>(_groups, moveTexts()); },
        CPrstSNMPQueryGroup::linkTable());
    // Reached only when _commitStaged returns, so a failed commit keeps the noted moves.
    _forgetMoves();
}

const CPrstSNMPQuery::MoveTexts& CPrstSNMPQuery::moveTexts() {
    static const MoveTexts texts{"CPrstSNMPQuery::move", "Cannot find SNMP query group %1.",
                                 "Cannot find SNMP query %1 in SNMP query group %2.",
                                 "Cannot find snmp query group %1.", "No such SNMP query group."};
    return texts;
}

void CPrstSNMPQuery::move(int32_t source, int32_t destination, uint8_t mode) {
    _moveBetweenGroups<CPrstSNMPQueryGroup>(_groups, source, destination, mode, moveTexts(),
                                            fullName());
}

void CPrstSNMPQuery::setQualifiedName(const std::string& text) {
    std::string rest = text;
    qel_text::trimLeft(rest, ' ');
    qel_text::trimRight(rest, ' ');
    std::string prefix;
    // Takes the part before the first colon and leaves the remainder in rest: " sys:up:time "
    // gives prefix "sys" and object "up:time". Blanks around an inner colon stay, since only the
    // outer ends were trimmed.
    qel_text::token(rest, ':', prefix);
    setPrefixName(prefix);
    setObjectName(rest);
}

void CPrstSNMPQuery::addGroup(CPrstUserClassPtr<CPrstSNMPQueryGroup> group, uint8_t mode) {
    // Must be a named local: it has to live until insert has run for the mode to apply to this
    // insertion.
    const CPrstBiLinkRemoveMode<Groups> flag(_groups, mode != 0);
    _groups.insert(groupKey(group->oid()), group);
}

const std::string& CPrstSNMPQuery::typeName() {
    static const std::string name("snmp_query");
    return name;
}

// These match the extern declarations in the header; the member bodies come from the .inl files
// included above.
template class CIPersistentObject<CPrstSNMPQuery>;
template class CFirstClassObject<CPrstSNMPQuery>;
template class CPersistentSecuredObject<CPrstSNMPQuery>;

// The link classes need both record classes complete, which is why the group's header is included
// here.
template class CPrstLink2ManyAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup>;
template class CPrstBiLink2ManyAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup,
                                    CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup,
                                      CPrstBiLink2OrderedMany, 1>;

} // namespace qel
