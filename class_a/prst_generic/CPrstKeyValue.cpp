// class_a/prst_generic/CPrstKeyValue.cpp
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include <map>
#include <memory>
#include <utility>

namespace qel {

namespace {
// Maps a key/value row to five attributes, converts the record to and from a string map, and keeps
// class, subclass and key unique at commit. Text and map input both go through _set, which only
// changes the object; commit writes it. Before writing, commit uses the same look-up by class,
// subclass and key that callers have, unless knownFree has already answered for those three
// values.
const std::string& table() {
    return CPrstKeyValue::keyValuesTable();
}
} // namespace

// A stored record's attributes load from its row.
template <class... BASE_ARGS>
CPrstKeyValue::CPrstKeyValue(std::in_place_t, BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...),
      _class("KCLASS", CDBFieldType::dbTypeString(), table(), this),
      _subclass("SUBCLASS", CDBFieldType::dbTypeString(), table(), this),
      _key("KKEY", CDBFieldType::dbTypeString(), table(), this),
      _value("KVALUE", CDBFieldType::dbTypeString(), table(), this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table(), this) {}

// A new record gives each attribute a starting value, with enabled true; the constructors for
// stored records give none, as a value there would stand in for the row's.
CPrstKeyValue::CPrstKeyValue(CPrstContext* context, bool persistent)
    : CPersistentSecuredObject(context, prstClassName(), false, table(), table(), persistent),
      _class("KCLASS", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _subclass("SUBCLASS", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _key("KKEY", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _value("KVALUE", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table(), true, this) {}

// The std::in_place tag selects the private template constructor, so the column list for stored
// records is written once for both public forms.
CPrstKeyValue::CPrstKeyValue(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstKeyValue(std::in_place, context, id, table(), persistent) {}

CPrstKeyValue::CPrstKeyValue(CPrstController* controller, const CPrstID& id, int)
    : CPrstKeyValue(std::in_place, controller, id, table(), true) {}

CPrstKeyValue::~CPrstKeyValue() = default;

const std::string& CPrstKeyValue::prstClassName() {
    static const std::string name("CPrstKeyValue");
    return name;
}

const std::string& CPrstKeyValue::objectTypeName() {
    static const std::string name("keyvalue");
    return name;
}

const std::string& CPrstKeyValue::keyValuesTable() {
    static const std::string name("qel_keyvalues");
    return name;
}

const std::string& CPrstKeyValue::classSubclassTag() {
    static const std::string name("keyvalue.class_subclass");
    return name;
}

const std::string& CPrstKeyValue::classSubclassKeyTag() {
    static const std::string name("keyvalue.class_subclass_key");
    return name;
}

const std::string& CPrstKeyValue::enabledClassSubclassKeyTag() {
    static const std::string name("keyvalue.class_subclass_key_enabled");
    return name;
}

// Callers rely on this throwing: in _set the read of the missing key follows directly after the
// call.
void CPrstKeyValue::_fail(const char* reason) {
    // The published error catalogue gives this method text.
    QEL_THROW_STATIC(CException, "CPrstKeyValue::_set",
                     CMessage("Failed to set a key_value record from text."), CMessage(reason));
}

void CPrstKeyValue::string(const std::string& text) {
    _set(CStringMap(text));
}

CPrstKeyValue& CPrstKeyValue::set(const CStringMap& map) {
    _set(map);
    return *this;
}

// Keys are applied in a fixed order, so a map with "class" and "key" but no "value" throws after
// the oid, domains, class, subclass and key have been handled. A missing "subclass" or "enabled"
// resets the attribute to its default, even on a record that had another value, while a missing
// "oid" or "mod_time" leaves the present one.
void CPrstKeyValue::_set(const CStringMap& map) {
    // Runs before any setter, so a map refused here leaves the record as it was.
    _refuseUnwritable(map, "CPrstKeyValue::_set", "Failed to set a key_value record from text.");
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    _setDomains(map, true);
    if (!map.exists("class"))
        _fail("Missing 'class' key.");
    setClass(map.get("class"));
    setSubclass(map.getOr("subclass", std::string()));
    if (!map.exists("key"))
        _fail("Missing key 'key'.");
    setKey(map.get("key"));
    if (!map.exists("value"))
        _fail("Missing 'value' key.");
    setValue(map.get("value"));
    // Just these three spellings enable the record; "1" or "yes" disables it, and a missing key
    // counts as "true".
    const std::string enabled = map.getOr("enabled", "true");
    setEnabled(enabled == "true" || enabled == "True" || enabled == "TRUE");
    if (map.exists("mod_time")) {
        CTimeT time(0);
        // A time that does not parse does not stop the update: the reset drops whatever the parser
        // left, and the record gets time 0.
        if (!time.parseDateUTC(map.get("mod_time")))
            time = CTimeT(0);
        setModTime(time);
    }
}

std::string CPrstKeyValue::string() const {
    CStringMap map(false);
    map.set("class", getClass());
    map.set("subclass", getSubclass());
    map.set("key", getKey());
    map.set("value", getValue());
    map.setBool("enabled", isEnabled());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("oid", oid());
    map.set("domains", securedObject().string());
    // The text has one pair to a line, so a value such as "a", a line break and "enabled=false"
    // would read back as two pairs. Every entry is checked, the domains included, before anything
    // is returned.
    for (const auto& [key, value] : map)
        if (value.find_first_of("\r\n") != std::string::npos)
            QEL_THROW(CException, "CPrstKeyValue::string",
                      CMessage("Cannot write a key_value record as text."),
                      CMessage("The value of '%1' holds a line break.") << key);
    return map.string();
}

// The columns carry the alias T, so the query that uses the result must give the table that alias.
// "domains" is a key of the text form but has no column here, and so it throws.
std::string CPrstKeyValue::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"class", "T.KCLASS"}, {"subclass", "T.SUBCLASS"}, {"key", "T.KKEY"},
        {"value", "T.KVALUE"}, {"enabled", "T.ENABLED"},   {"oid", "T.OID"},
        {"mod_time", "T.MOD_TIME"}};
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(CException, "CPrstKeyValue::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a key_value record.") << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

// Built from the present attribute values, so a changed key gives a spec for the new name at once,
// while a changed value or enabled flag leaves the spec the same.
CGeneralPtr<CQuerySpec> CPrstKeyValue::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(134));
    spec.get()->add("KCLASS", getClass());
    spec.get()->add("SUBCLASS", getSubclass());
    spec.get()->add("KKEY", getKey());
    return spec;
}

CPrstKeyValue* CPrstKeyValue::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstKeyValue(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstKeyValue* CPrstKeyValue::_newInstance(bool persistent) {
    return new CPrstKeyValue(context(), persistent);
}

void CPrstKeyValue::commit(int32_t argument, int32_t mode) {
    // Taken and cleared before anything else, so what knownFree was told serves one commit at
    // most, even if that commit throws or has nothing to write.
    const auto free = std::exchange(_free, std::nullopt);
    // All three parts must still match; a setKey() after knownFree() brings the look-up back.
    const bool known =
        free && (*free)[0] == getClass() && (*free)[1] == getSubclass() && (*free)[2] == getKey();
    if (isModified() && !isDeleted() && !known) {
        // Found records load only through a stored requester; the probe makes no records.
        CPrstKeyValue probe = _probe();
        // Two rows are enough to decide, and one would not be: the single row could be this record
        // itself and hide another. For oid 7, rows 7 and 9 mean taken, row 7 alone means free.
        ObjectListPtr same =
            selectByClassSubclassKey(probe, getClass(), getSubclass(), getKey(), kPrstDBMode, 2);
        bool taken = false;
        // The list holds plain pointers that are this method's to delete, so the loop runs to the
        // end even after a match; the oid is read before its object goes.
        for (CPrstKeyValue* other : *same) {
            taken = taken || other->oid() != oid();
            delete other;
        }
        if (taken)
            QEL_THROW(CException, "CPrstKeyValue::commit",
                      CMessage("Cannot commit record %1 of class %2.") << oid() << prstClassName(),
                      CMessage("A key_value record of class '%1', subclass '%2' and key '%3' "
                               "exists already.")
                          << getClass() << getSubclass() << getKey());
    }
    CPersistentSecuredObject::commit(argument, mode);
}

// The objects in the returned list belong to the caller, who deletes them as commit() does. The
// argument names have to be those the tagged statement expects.
CPrstKeyValue::ObjectListPtr CPrstKeyValue::selectByClassSubclass(CPrstKeyValue& through,
                                                                  const std::string& kclass,
                                                                  const std::string& subclass,
                                                                  int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["KCLASS"] = kclass;
    arguments["SUBCLASS"] = subclass;
    return through.fastSelect(classSubclassTag(), arguments, kPrstInstanceMode, mode, count);
}

CPrstKeyValue::ObjectListPtr
CPrstKeyValue::selectByClassSubclassKey(CPrstKeyValue& through, const std::string& kclass,
                                        const std::string& subclass, const std::string& key,
                                        int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["KCLASS"] = kclass;
    arguments["SUBCLASS"] = subclass;
    arguments["KKEY"] = key;
    return through.fastSelect(classSubclassKeyTag(), arguments, kPrstInstanceMode, mode, count);
}

// Passes the same arguments as selectByClassSubclassKey; the choice of enabled records rests on
// the statement behind the tag alone.
CPrstKeyValue::ObjectListPtr CPrstKeyValue::selectEnabledByClassSubclassKey(
    CPrstKeyValue& through, const std::string& kclass, const std::string& subclass,
    const std::string& key, int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["KCLASS"] = kclass;
    arguments["SUBCLASS"] = subclass;
    arguments["KKEY"] = key;
    return through.fastSelect(enabledClassSubclassKeyTag(), arguments, kPrstInstanceMode, mode,
                              count);
}

// One instantiation for each base template that the header declares extern, so their bodies are
// compiled here and nowhere else.
template class CIPersistentObject<CPrstKeyValue>;
template class CFirstClassObject<CPrstKeyValue>;
template class CPersistentSecuredObject<CPrstKeyValue>;

} // namespace qel
