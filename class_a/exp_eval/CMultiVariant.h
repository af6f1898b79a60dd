// class_a/exp_eval/CMultiVariant.h
#pragma once
#include "class_a/standard/CVariant.h"

#include <deque>
#include <string>

namespace qel {

/// An ordered list of values: an expression's results, a function's arguments and results.
class CMultiVariant {
public:
    using iterator = std::deque<CVariant>::iterator;
    using const_iterator = std::deque<CVariant>::const_iterator;

    CMultiVariant() = default;
    CMultiVariant(const CMultiVariant& other) = default;
    CMultiVariant& operator=(const CMultiVariant& other) = default;
    virtual ~CMultiVariant() = default;

    void push_back(const CVariant& value) { _values.push_back(value); }
    /// The list must not be empty.
    CVariant& back() { return _values.back(); }
    const CVariant& back() const { return _values.back(); }
    /// Nothing on an empty list.
    void pop_back();
    void clear() { _values.clear(); }
    bool empty() const { return _values.empty(); }
    size_t size() const { return _values.size(); }

    iterator begin() { return _values.begin(); }
    iterator end() { return _values.end(); }
    const_iterator begin() const { return _values.begin(); }
    const_iterator end() const { return _values.end(); }

    /// Appends copies of the other list's values in their order.
    void append(const CMultiVariant& other);
    /// The values' texts joined by "," without blanks.
    std::string toString() const;

private:
    std::deque<CVariant> _values;
};

} // namespace qel
