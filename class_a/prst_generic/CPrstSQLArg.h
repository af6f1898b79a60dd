// class_a/prst_generic/CPrstSQLArg.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CPrstAttr.h"

#include <string>
#include <utility>

namespace qel {

/// One named, typed argument of a stored SQL query, in "qel_sql_arg"; the query owns it. Its
/// text form has the keys "name" and "type"; the type is a formal field type with a format.
class CPrstSQLArg : public CIPersistentObject<CPrstSQLArg> {
public:
    explicit CPrstSQLArg(CPrstContext* context, bool persistent = true);
    CPrstSQLArg(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstSQLArg(CPrstController* controller, const CPrstID& id, int);
    ~CPrstSQLArg() override;

    static const std::string& prstClassName();
    static const std::string& argTable();
    static const std::string& nameTag();

    std::string name() const { return _name.value(); }
    void setName(const std::string& name) { _name.value(name); }
    std::string typeName() const { return _type.value(); }
    /// Checked first (CPrstFormat::validateType); a refused type leaves the type as it was.
    void setTypeName(const std::string& type);

    /// "name" (empty when absent), then "type", which is checked; other keys are ignored.
    void string(const std::string& text) override;
    std::string string() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstSQLArg* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstSQLArg* _newInstance(bool persistent) override;

    /// The arguments of the name ("query.arg_name").
    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);

private:
    /// The columns, over the base made from BASE_ARGS; what the public constructors share.
    template <class... BASE_ARGS>
    CPrstSQLArg(std::in_place_t, BASE_ARGS&&... base);

    CPrstAttr<std::string> _name;
    CPrstAttr<std::string> _type;
};

extern template class CIPersistentObject<CPrstSQLArg>;

} // namespace qel
