// class_a/oodb_persistence/CPrstAttrDerived.h
#pragma once
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CDBStatementSpec.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CStringMap.h"

#include <memory>
#include <string>
#include <utility>

namespace qel {

/// A read-only attribute computed by a named statement of the catalogue on every read: the
/// value is the statement's function column of its first result record. It never touches the
/// owner's record, and its text form is empty, so that describing or dumping the owner runs no
/// statement (a count costs a whole-table scan); callers read the value explicitly.
template <class V> class CPrstAttrDerived : public CPrstAttr<V> {
public:
    CPrstAttrDerived(const std::string& column, const std::string& typeTag,
                     const std::string& table, CDBStatementSpec spec, CPrstUserBase* owner)
        : CPrstAttr<V>(column, typeTag, table, owner),
          _spec(std::make_shared<const CDBStatementSpec>(std::move(spec))) {}
    /// With a statement shared, not copied (a catalogue's entry, which is only read).
    CPrstAttrDerived(const std::string& column, const std::string& typeTag,
                     const std::string& table, std::shared_ptr<const CDBStatementSpec> spec,
                     CPrstUserBase* owner)
        : CPrstAttr<V>(column, typeTag, table, owner), _spec(std::move(spec)) {}
    CPrstAttrDerived(const CPrstAttrDerived& other, CPrstUserBase* owner)
        : CPrstAttr<V>(other, owner), _spec(other._spec) {}
    ~CPrstAttrDerived() override = default;

    void refresh(int32_t, int32_t) override {}
    void rollback(int32_t, int32_t) override {}
    bool writesColumn() const override { return false; }
    V& get() override { return value(); }
    V& value(const V&) override {
        QEL_THROW(CPrstException<3>, "CPrstAttrDerived<T>::value",
                  CMessage("Unable to set persistent derived attribute."),
                  CMessage("Invalid method."));
    }
    const V& value() const override { return const_cast<CPrstAttrDerived*>(this)->_fetch(CStringMap(false)); }
    V& value() override { return _fetch(CStringMap(false)); }
    /// With the statement's arguments.
    V& value(const CStringMap& arguments) { return _fetch(arguments); }
    /// Empty: a text form or a dump never runs the statement.
    std::string text() const override { return std::string(); }
    std::string _toText(const std::string&) const override { return std::string(); }
    void store(int32_t, int32_t) override {}
    void refreshIfClean(int32_t, int32_t) override {}
    void reload(int32_t, int32_t) override {}

    const CDBStatementSpec& spec() const { return *_spec; }

private:
    V& _fetch(const CStringMap& arguments) {
        V& cached = CPrstAttr<V>::value();
        CPrstDBProxy* proxy = (*this->owner()->dbSession())[this->tableName()];
        if (!this->owner()->isPersistent())
            return cached;
        CDBRecordBatch batch;
        proxy->fastDerived(_spec->name(), arguments, batch, kPrstDBMode);
        if (batch.empty())
            return cached;
        const std::string& text = (*batch.begin())->get(_spec->functionName());
        // A computed column is no column of the table: it converts by V alone.
        V fetched{};
        if (proxy->fromFunctor().hasColumn(this->columnName()))
            proxy->fromFunctor().convertFrom(this->columnName(), text, fetched);
        else
            CPrstFromConverter<std::string, V>().convert(text, fetched);
        cached = fetched;
        this->setDirty(true);
        return cached;
    }

    // The statement never changes: copies of the attribute share it.
    std::shared_ptr<const CDBStatementSpec> _spec;
};

} // namespace qel
