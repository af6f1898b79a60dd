// class_a/prst_generic/CPrstSQLTarget.h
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

/// One class a stored SQL query applies to ("*": any class), in "qel_sql_target"; the query
/// owns it and checks the name before it makes one. Its text form is the key "name".
class CPrstSQLTarget : public CIPersistentObject<CPrstSQLTarget> {
public:
    explicit CPrstSQLTarget(CPrstContext* context, bool persistent = true);
    CPrstSQLTarget(CPrstContext* context, const CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstSQLTarget(CPrstController* controller, const CPrstID& id, int);
    ~CPrstSQLTarget() override;

    static const std::string& prstClassName();
    static const std::string& targetTable();
    static const std::string& nameTag();

    std::string name() const { return _name.value(); }
    void setName(const std::string& name) { _name.value(name); }

    /// "name" (empty when absent); other keys are ignored.
    void string(const std::string& text) override;
    std::string string() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstSQLTarget* _newInstance(const CPrstID& id, bool persistent) override;
    CPrstSQLTarget* _newInstance(bool persistent) override;

    /// The targets of the name ("query.target_name").
    ObjectListPtr selectByName(const std::string& name, int32_t mode, int32_t count);

private:
    /// The columns, over the base made from BASE_ARGS; what the public constructors share.
    template <class... BASE_ARGS>
    CPrstSQLTarget(std::in_place_t, BASE_ARGS&&... base);

    CPrstAttr<std::string> _name;
};

extern template class CIPersistentObject<CPrstSQLTarget>;

} // namespace qel
