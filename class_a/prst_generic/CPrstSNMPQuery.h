// class_a/prst_generic/CPrstSNMPQuery.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstBiLink2OrderedMany.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstSecuredQuery.h"

#include <cstdint>
#include <optional>
#include <vector>
#include <string>

namespace qel {

class CPrstSNMPQueryGroup;

/// A stored SNMP measurement in "qel_snmp_query": the object to read (prefix and object
/// name), a multiplier, the sampling interval and sample count, warning and alarm thresholds,
/// the unit, and its SNMP query groups (a bidirectional ordered link). Data only: nothing
/// here samples. Its text form is what peers receive for a changed query.
class CPrstSNMPQuery : public CPrstSecuredQuery<CPrstSNMPQuery> {
public:
    using Groups = CPrstBiLinkByIndexAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup,
                                          CPrstBiLink2OrderedMany, 1>;

    explicit CPrstSNMPQuery(CPrstContext* context, bool persistent = true);
    CPrstSNMPQuery(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstSNMPQuery(CPrstController* controller, const CPrstID& id, int);
    ~CPrstSNMPQuery() override;

    static const std::string& prstClassName();
    /// The type name of events, peers and the session's class list.
    static const std::string& typeName();
    static const std::string& queryTable();
    /// Registers the prototype of the group link rows.
    static void registerLinkPrototypes(CPrstDBSession* session);

    std::string name() const { return _name.value(); }
    void setName(const std::string& v) { _name.value(v); }
    std::string description() const { return _description.value(); }
    void setDescription(const std::string& v) { _description.value(v); }
    std::string prefixName() const { return _prefixName.value(); }
    void setPrefixName(const std::string& v) { _prefixName.value(v); }
    std::string objectName() const { return _objectName.value(); }
    void setObjectName(const std::string& v) { _objectName.value(v); }
    float multiplier() const { return _multiplier.value(); }
    void setMultiplier(float v) { _multiplier.value(v); }
    int32_t maxSamples() const { return _maxSamples.value(); }
    void setMaxSamples(int32_t v) { _maxSamples.value(v); }
    int32_t sampleInterval() const { return _sampleInterval.value(); }
    void setSampleInterval(int32_t v) { _sampleInterval.value(v); }
    int32_t alarmLow() const { return _alarmLow.value(); }
    void setAlarmLow(int32_t v) { _alarmLow.value(v); }
    int32_t alarmHigh() const { return _alarmHigh.value(); }
    void setAlarmHigh(int32_t v) { _alarmHigh.value(v); }
    int32_t warnLow() const { return _warnLow.value(); }
    void setWarnLow(int32_t v) { _warnLow.value(v); }
    int32_t warnHigh() const { return _warnHigh.value(); }
    void setWarnHigh(int32_t v) { _warnHigh.value(v); }
    std::string unit() const { return _unit.value(); }
    void setUnit(const std::string& v) { _unit.value(v); }
    /// The label: prefix name, ":", object name.
    std::string fullName() const { return prefixName() + ":" + objectName(); }
    /// Sets the prefix and object names from "<prefix>:<object>" (trimmed as a whole; the
    /// first colon splits, a text without one is all prefix).
    void setQualifiedName(const std::string& text);
    /// The key the query's link files a group under: (the group's object id, the query's).
    CPrstBiLinkKey groupKey(int32_t group) const { return _groupLinkKey(group); }
    bool hasGroupLink(uint32_t group);
    /// Links the group with the remove mode given for this insertion.
    void addGroup(CPrstUserClassPtr<CPrstSNMPQueryGroup> group, uint8_t mode);
    Groups& groups() { return _groups; }
    /// The number of groups the query is in; on a query not stored yet, those its text staged.
    size_t groupCount() const;

    /// Applies a key=value text ("name" required); an absent key or empty value keeps the
    /// value. The keys before a failing one stay applied; nothing is committed.
    void string(const std::string& text) override;
    std::string string() const override;
    /// A new query (not the class's default instance) also joins "All devices".
    void _postConstruction(int32_t flag) override;
    /// Kind 130 by "NAME".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    /// Groups set from text on a query not stored yet are linked once its first commit gave
    /// it a key; the commit then writes the links too, all in one transaction.
    void commit(int32_t argument, int32_t mode) override;
    std::string levelClassName() const override { return prstClassName(); }

    /// Replaces the group memberships by the groups a comma list names (a name first, else
    /// an object id); a field that names no group changes nothing.
    void _groupsFromText(const std::string& text);
    /// Moves the query from one SNMP query group to another; both groups are found and may be
    /// written before anything changes, so a failed move changes nothing. Nothing is committed.
    void move(int32_t source, int32_t destination, uint8_t mode);
    /// The failure texts of move; a commit that finds a linked group gone uses its reason.
    static const MoveTexts& moveTexts();

private:
    CPrstAttr<std::string> _text(const char* column) {
        return _column(column, CDBFieldType::dbTypeString(), std::string());
    }
    CPrstAttr<int32_t> _long(const char* column) {
        return _column(column, CDBFieldType::dbTypeLong(), int32_t(0));
    }

    // Every form starts at empty texts and zeros.
    CPrstAttr<std::string> _name = _text("NAME");
    CPrstAttr<std::string> _description = _text("DESCRIPTION");
    CPrstAttr<std::string> _prefixName = _text("PREFIX_NAME");
    CPrstAttr<std::string> _objectName = _text("OBJECT_NAME");
    CPrstAttr<float> _multiplier = _column("MULTIPLIER", CDBFieldType::dbTypeFloat(), 0.0f);
    CPrstAttr<int32_t> _maxSamples = _long("MAX_SAMPLES");
    CPrstAttr<int32_t> _sampleInterval = _long("SAMPLE_INTERVAL");
    CPrstAttr<int32_t> _alarmLow = _long("ALARM_LOW");
    CPrstAttr<int32_t> _alarmHigh = _long("ALARM_HIGH");
    CPrstAttr<int32_t> _warnLow = _long("WARN_LOW");
    CPrstAttr<int32_t> _warnHigh = _long("WARN_HIGH");
    CPrstAttr<std::string> _unit = _text("UNIT");
    // Starts in the constructors, where the group class is complete.
    Groups _groups;
    bool _constructed = _finishConstruction(_groups);
    PendingGroups<CPrstSNMPQueryGroup> _pendingGroups;
};

// The pointer to the record and its base, compiled once, in CPrstSNMPQueryPtr.cpp.
extern template class CGeneralPtr<CPrstSNMPQuery, CSTInvasiveOwnerPolicy,
                                  CSecuredNoMethodLockPolicy, CNoObjectLockPolicy,
                                  CConstructorDeepCopyPolicy, CSecuredLockProxy>;
extern template class CPrstUserClassPtr<CPrstSNMPQuery>;
extern template class CIPersistentObject<CPrstSNMPQuery>;
extern template class CFirstClassObject<CPrstSNMPQuery>;
extern template class CPersistentSecuredObject<CPrstSNMPQuery>;

// The links' members, compiled once, in CPrstSNMPQuery.cpp.
extern template class CPrstLink2ManyAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup>;
extern template class CPrstBiLink2ManyAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup,
                                           CPrstBiLink2OrderedMany, 1>;
extern template class CPrstBiLinkByIndexAttr<CPrstSNMPQuery, CPrstSNMPQueryGroup,
                                             CPrstBiLink2OrderedMany, 1>;

} // namespace qel
