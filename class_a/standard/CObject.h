// class_a/standard/CObject.h
#pragma once
#include <iosfwd>
#include <string>

namespace qel {

/// Base of every value object with a text form: set from text, write as text.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    /// Copies nothing: the base has no state.
    CObject& operator=(const CObject&) { return *this; }
    virtual ~CObject() = default;

    /// The run-time type name of `const CObject*`, the same for every value object.
    virtual std::string className() const;
    /// Sets the value from text; a text the class cannot read throws.
    virtual void string(const std::string& text) = 0;
    /// The value as text.
    virtual std::string string() const = 0;
    virtual void fromString(const std::string& text) { string(text); }
    virtual std::string toString() const { return string(); }
};

/// Writes the value's text.
std::ostream& operator<<(std::ostream& out, const CObject& value);

} // namespace qel
