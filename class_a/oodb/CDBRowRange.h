// class_a/oodb/CDBRowRange.h
#pragma once
#include <cstdint>

namespace qel {

/// Row bounds handed with a traversing select; -1 in either bound means no range.
class CDBRowRange {
public:
    CDBRowRange() = default;
    CDBRowRange(int32_t lower, int32_t upper) : _lowerBound(lower), _upperBound(upper) {}
    CDBRowRange(const CDBRowRange&) = default;
    CDBRowRange& operator=(const CDBRowRange&) = default;
    virtual ~CDBRowRange();

    int32_t lowerBound() const { return _lowerBound; }
    int32_t upperBound() const { return _upperBound; }
    /// Both bounds are 0 or more.
    bool isValid() const { return _lowerBound >= 0 && _upperBound >= 0; }

private:
    int32_t _lowerBound = -1;
    int32_t _upperBound = -1;
};

} // namespace qel
