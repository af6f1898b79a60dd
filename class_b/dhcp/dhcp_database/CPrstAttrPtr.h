// class_b/dhcp/dhcp_database/CPrstAttrPtr.h
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.inl"
#include "class_a/standard/CObject.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <string>

namespace qel {

// An option store converts as the object it points to. Its line form adds to what the store
// holds, so reading empties it first: a re-read gives the column's options, not twice as many.
template <>
inline void CPrstAttrFunctor::convertTo<COptionPtr>(const std::string& column,
                                                    const COptionPtr& value,
                                                    std::string& text) const {
    if (!value.isValid()) {
        text.clear();
        return;
    }
    convertTo(column, static_cast<const CObject&>(*value.get()), text);
}
template <>
inline void CPrstAttrFunctor::convertFrom<COptionPtr>(const std::string& column,
                                                      const std::string& text,
                                                      COptionPtr& value) const {
    if (!value.isValid())
        return;
    value.get()->clearValues();
    convertFrom(column, text, static_cast<CObject&>(*value.get()));
}

/// A column whose value is a smart pointer to an object: the column holds the pointed-to
/// object in its own text form, and reading sets that object in place, so the pointer (and
/// whoever shares it) keeps its object. A NULL column sets the object from an empty text.
template <class V>
class CPrstAttrPtr : public qel::CPrstAttr<V> {
public:
    CPrstAttrPtr(const std::string& column, const std::string& typeTag, const std::string& table,
                 const V& value, qel::CPrstUserBase* owner)
        : qel::CPrstAttr<V>(column, typeTag, table, value, owner) {}
    /// The new owner gets its own deep copy of the object (a clone in the object's context).
    CPrstAttrPtr(const CPrstAttrPtr& other, qel::CPrstUserBase* owner)
        : qel::CPrstAttr<V>(other, owner) {
        const V& source = other.value();
        if (source.isValid())
            this->value() = source.get()->clone(source.get()->context(), nullptr);
    }
    ~CPrstAttrPtr() override = default;

    CPrstAttrPtr& operator=(const V& value) {
        this->value(value);
        return *this;
    }

    void _write(const std::string& column) override {
        if (!this->owner()->isPersistent())
            return;
        this->record()->set(column, _toText(column));
    }
    std::string _toText(const std::string& column) const override {
        std::string text;
        this->dbProxy()->toFunctor().convertTo(column, this->value(), text);
        return text;
    }
    void _read(const std::string& column) override {
        if (!this->owner()->isPersistent())
            return;
        qel::CDBClonePtr held;
        const qel::CDBResultClone* rec = nullptr;
        qel::CStringMap::const_iterator it;
        bool present = false;
        if (!this->_findColumn(column, held, rec, it, present))
            return;
        static const std::string none;
        this->dbProxy()->fromFunctor().convertFrom(column, present ? it->second : none,
                                                   this->value());
    }
};

} // namespace qel
