// class_a/ace_ext/CHandleSet.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel {

/// A set of descriptors kept as a bit per descriptor value, growing with the highest value it
/// holds: unlike a select(2) fd set it takes descriptors above 1,023. Negative values are never
/// members.
class CHandleSet {
public:
    CHandleSet() = default;
    CHandleSet(const CHandleSet&) = default;
    CHandleSet& operator=(const CHandleSet&) = default;
    ~CHandleSet() = default;

    /// False for a negative handle (nothing is stored).
    bool set(int handle);
    void clear(int handle);
    bool isSet(int handle) const;
    /// The number of members.
    size_t count() const { return _count; }
    /// The highest member, or -1 when the set is empty.
    int maxHandle() const;
    /// Removes every member; the storage stays for reuse.
    void reset();

    /// The lowest member above `after` (-1 starts at 0), or -1 when there is none. Members
    /// added or removed behind the walk do not disturb it.
    int next(int after) const;

    bool operator==(const CHandleSet& other) const;

private:
    std::vector<uint64_t> _words;
    size_t _count = 0;
};

} // namespace qel
