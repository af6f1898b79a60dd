// class_a/prst_generic/CPrstKeyValue.h
#pragma once
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CStringMap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace qel {

/// A setting in "qel_keyvalues", addressed by class, subclass and key (unique together), with
/// a text value and an enabled flag, under domain security. Its text form is key=value lines
/// with the keys "class", "subclass", "key", "value", "enabled", "domains", "mod_time" and
/// "oid"; peers find it by class, subclass and key.
class CPrstKeyValue : public CPersistentSecuredObject<CPrstKeyValue> {
public:
    explicit CPrstKeyValue(CPrstContext* context, bool persistent = true);
    CPrstKeyValue(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstKeyValue(CPrstController* controller, const CPrstID& id, int);
    ~CPrstKeyValue() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& keyValuesTable();
    static const std::string& classSubclassTag();
    static const std::string& classSubclassKeyTag();
    static const std::string& enabledClassSubclassKeyTag();

    std::string getClass() const { return _class.value(); }
    void setClass(const std::string& kclass) { _class.value(kclass); }
    std::string getSubclass() const { return _subclass.value(); }
    void setSubclass(const std::string& subclass) { _subclass.value(subclass); }
    std::string getKey() const { return _key.value(); }
    void setKey(const std::string& key) { _key.value(key); }
    std::string getValue() const { return _value.value(); }
    void setValue(const std::string& value) { _value.value(value); }
    bool isEnabled() const { return _enabled.value(); }
    void setEnabled(bool enabled) { _enabled.value(enabled); }

    /// Sets the record from its text form; "class", "key" and "value" are required. The keys
    /// before a failing one stay applied; nothing is committed.
    void string(const std::string& text) override;
    /// The text form; a value with a line break is refused.
    std::string string() const override;
    CPrstKeyValue& set(const CStringMap& map);
    /// The SQL column of a text key ("class", "subclass", "key", "value", "enabled", "oid",
    /// "mod_time"); any other name throws.
    std::string sqlColumn(const std::string& attribute) const override;
    /// Kind 134 with "KCLASS", "SUBCLASS" and "KKEY".
    CGeneralPtr<CQuerySpec> querySpec() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstKeyValue* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstKeyValue* _newInstance(bool persistent) override;
    /// Refuses a record whose class, subclass and key another stored record has.
    void commit(int32_t argument, int32_t mode) override;
    /// The caller's look-up, in the transaction the next commit writes in, found no stored record
    /// of the class, subclass and key (selectByClassSubclassKey returned none): that commit
    /// does not look again while the object keeps them.
    void knownFree(const std::string& kclass, const std::string& subclass, const std::string& key) {
        _free = {kclass, subclass, key};
    }

    static ObjectListPtr selectByClassSubclass(CPrstKeyValue& through, const std::string& kclass,
                                               const std::string& subclass, int32_t mode,
                                               int32_t count);
    static ObjectListPtr selectByClassSubclassKey(CPrstKeyValue& through,
                                                  const std::string& kclass,
                                                  const std::string& subclass,
                                                  const std::string& key, int32_t mode,
                                                  int32_t count);
    static ObjectListPtr selectEnabledByClassSubclassKey(CPrstKeyValue& through,
                                                         const std::string& kclass,
                                                         const std::string& subclass,
                                                         const std::string& key, int32_t mode,
                                                         int32_t count);

    void _set(const CStringMap& map);

private:
    /// The stored record's columns, over the base made from BASE_ARGS; what the constructors
    /// of a stored record share.
    template <class... BASE_ARGS>
    CPrstKeyValue(std::in_place_t, BASE_ARGS&&... base);

    static void _fail(const char* reason);

    CPrstAttr<std::string> _class;
    CPrstAttr<std::string> _subclass;
    CPrstAttr<std::string> _key;
    CPrstAttr<std::string> _value;
    CPrstAttr<bool> _enabled;
    /// What knownFree was told, until the next commit.
    std::optional<std::array<std::string, 3>> _free;
};

extern template class CIPersistentObject<CPrstKeyValue>;
extern template class CFirstClassObject<CPrstKeyValue>;
extern template class CPersistentSecuredObject<CPrstKeyValue>;

} // namespace qel
