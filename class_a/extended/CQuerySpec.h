// class_a/extended/CQuerySpec.h
#pragma once
#include "class_a/standard/CArgBuffer.h"
#include "class_a/standard/CGeneralPtr.h"

#include <string>

namespace qel {

/// How a persistent object is found again: a query kind and its key fields with their values
/// (entry i of names belongs to entry i of values).
class CQuerySpec {
public:
    using Args = CArgBuffer<10, 300, 30>;

    explicit CQuerySpec(int kind);
    /// Kind and lists; the link stays null.
    CQuerySpec(const CQuerySpec& other);
    /// Kind, link and lists.
    CQuerySpec& operator=(const CQuerySpec& other);

    int kind() const { return _kind; }
    /// Appends a key field and its value; when either list has no room, neither changes.
    void add(const std::string& name, const std::string& value);

    Args& names() { return _names; }
    const Args& names() const { return _names; }
    Args& values() { return _values; }
    const Args& values() const { return _values; }

    /// Another spec this one refers to; not owned.
    CQuerySpec* link() const { return _link; }
    void setLink(CQuerySpec* link) { _link = link; }

private:
    int _kind;
    CQuerySpec* _link = nullptr;
    Args _values;
    Args _names;
};

// The pointer queries travel in, compiled once, in CQuerySpecPtr.cpp.
extern template class CGeneralPtr<CQuerySpec>;

} // namespace qel
