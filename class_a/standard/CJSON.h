// class_a/standard/CJSON.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <string>
#include <vector>

namespace qel {

/// A minimal reader of JSON-shaped text: cuts it into top-level fields by counting one pair
/// of brackets outside double quotes and reads each object as attribute name to raw value.
/// No document tree; every extraction removes what it returns from the front of the text.
class CJSON {
public:
    explicit CJSON(const std::string& text) : _text(text) {}
    virtual ~CJSON() = default;

    /// Replaces the text still to be read (to descend into an attribute's value).
    void setText(const std::string& text) { _text = text; }

    /// Empties the map, then fills it with the next object's attributes. False when nothing
    /// is left or the next field is not an object (that field is consumed all the same).
    bool nextObject(CStringMap& map);

    /// Every top-level "{...}" field of the text, braces kept, appended in order.
    static void splitObjects(std::string text, std::vector<std::string>& list);

protected:
    /// Cuts the next top-level field (up to a comma outside quotes and brackets) off the
    /// front of the text; false when the text holds nothing but blanks.
    static bool _extractField(std::string& text, std::string& field, char open, char close);
    /// The next field as an object body, its enclosing braces removed; false when it is no
    /// object.
    static bool _extractObject(std::string& text, std::string& body);
    static bool _extractAttribute(std::string& body, std::string& attribute);

private:
    std::string _text;
};

} // namespace qel
