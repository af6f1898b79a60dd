// class_a/oodb_persistence/CPrstSelectArgs.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// What a select adds to its where text: sort order and column, an extra constraint that the
/// object layer builds from its attributes, and a row range (-1 bounds: none).
class CPrstSelectArgs {
public:
    CPrstSelectArgs() = default;
    explicit CPrstSelectArgs(const std::string& where) : _where(where) {}
    CPrstSelectArgs(const std::string& sortOrder, const std::string& sortColumn,
                    const std::string& where)
        : _sortOrder(sortOrder), _sortColumn(sortColumn), _where(where) {}
    CPrstSelectArgs(const CPrstSelectArgs&) = default;
    CPrstSelectArgs& operator=(const CPrstSelectArgs&) = default;
    virtual ~CPrstSelectArgs();

    const std::string& sortOrder() const { return _sortOrder; }
    void setSortOrder(const std::string& order) { _sortOrder = order; }
    const std::string& sortColumn() const { return _sortColumn; }
    void setSortColumn(const std::string& column) { _sortColumn = column; }
    const std::string& where() const { return _where; }
    void setWhere(const std::string& where) { _where = where; }
    int32_t lowerBound() const { return _lowerBound; }
    void setLowerBound(int32_t bound) { _lowerBound = bound; }
    void addLowerBound(int32_t count) { _lowerBound += count; }
    int32_t upperBound() const { return _upperBound; }
    void setUpperBound(int32_t bound) { _upperBound = bound; }
    void addUpperBound(int32_t count) { _upperBound += count; }

private:
    std::string _sortOrder;
    std::string _sortColumn;
    std::string _where;
    int32_t _lowerBound = -1;
    int32_t _upperBound = -1;
};

} // namespace qel
