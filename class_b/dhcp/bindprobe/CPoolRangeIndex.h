// class_b/dhcp/bindprobe/CPoolRangeIndex.h
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qel {

/// Address ranges by their ends in the stored (fixed-width) form, compared as the database
/// compares the texts: whether any range holds an address, in a binary search however many
/// ranges there are. Ranges may overlap, nest, and name either end first.
class CPoolRangeIndex {
public:
    /// Adds a range; trailing blanks of either end are not part of it.
    void add(std::string first, std::string last);
    /// Orders the ranges added; holds() asks only after this.
    void seal();
    /// Whether some range holds the address (its stored form), ends included.
    bool holds(const std::string& address) const;
    size_t size() const { return _low.size(); }

private:
    std::vector<std::string> _low;  // each range's lower end, ascending
    std::vector<std::string> _high; // its upper end
    std::vector<size_t> _reach;     // of ranges [0, i], the one whose upper end is highest
};

} // namespace qel
