// class_a/oodb/CDBForeignKeyClass.h
#pragma once
#include <string>

namespace qel {

/// A foreign-key column of a table: the column, the target table's prototype and its column.
class CDBForeignKeyClass {
public:
    CDBForeignKeyClass(const std::string& column, const std::string& targetColumn,
                       const std::string& prototype)
        : _column(column), _targetColumn(targetColumn), _targetPrototype(prototype) {}
    CDBForeignKeyClass(const CDBForeignKeyClass&) = default;
    CDBForeignKeyClass& operator=(const CDBForeignKeyClass&) = default;
    virtual ~CDBForeignKeyClass();

    const std::string& column() const { return _column; }
    const std::string& targetColumn() const { return _targetColumn; }
    /// Name of the target table's prototype (its table name).
    const std::string& prototype() const { return _targetPrototype; }

private:
    std::string _column;
    std::string _targetColumn;
    std::string _targetPrototype;
};

} // namespace qel
