// class_a/standard/CJSON.cpp
#include "class_a/standard/CJSON.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CParseException.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/qel_text_escape.h"

namespace qel {

namespace {

const std::string kBlanks = " \n\t";

// Removes one pair of enclosing characters, and the blanks inside them.
void removeEnclosing(std::string& text, char open, char close, bool trimInside) {
    if (text.size() < 2 || text.front() != open || text.back() != close)
        return;
    text.pop_back();
    text.erase(0, 1);
    if (trimInside) {
        qel_text::trimLeftAny(text, kBlanks);
        qel_text::trimRightAny(text, kBlanks);
    }
}

} // namespace

bool CJSON::_extractField(std::string& text, std::string& field, char open, char close) {
    qel_text::trimLeftAny(text, kBlanks);
    qel_text::trimRightAny(text, kBlanks);
    if (text.empty())
        return false;
    field.clear();
    int64_t depth = 0;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inQuotes && c == ',' && depth == 0) {
            field.assign(text, 0, i);
            text.erase(0, i + 1);
            // The same blanks go as at the end of the text, so that a line break before
            // the comma does not hide the closing brace of an object.
            qel_text::trimRightAny(field, ", \n\t");
            qel_text::trimLeftAny(field, kBlanks);
            return true;
        }
        if (c == '"')
            inQuotes = !inQuotes;
        if (!inQuotes) {
            if (c == open)
                ++depth;
            else if (c == close)
                --depth;
        }
    }
    field.swap(text);
    text.clear();
    if (depth < 0)
        QEL_THROW_STATIC(CParseException, "CJSON::_extractField",
                         CMessage("Cannot parse text '%1.") << field,
                         CMessage("Missing an opening brace."));
    if (depth > 0)
        QEL_THROW_STATIC(CParseException, "CJSON::_extractField",
                         CMessage("Cannot parse text '%1.") << field,
                         CMessage("Missing a closing brace."));
    qel_text::trimRightAny(field, ", \n\t");
    qel_text::trimLeftAny(field, kBlanks);
    return true;
}

bool CJSON::_extractObject(std::string& text, std::string& body) {
    const bool extracted = _extractField(text, body, '{', '}');
    const bool isObject = extracted && !body.empty() && body.front() == '{' && body.back() == '}';
    removeEnclosing(body, '{', '}', false);
    return isObject;
}

bool CJSON::_extractAttribute(std::string& body, std::string& attribute) {
    return _extractField(body, attribute, '[', ']');
}

bool CJSON::nextObject(CStringMap& map) {
    map.clear();
    std::string body;
    if (!_extractObject(_text, body))
        return false;
    std::string attribute;
    while (_extractAttribute(body, attribute)) {
        if (attribute.empty())
            QEL_THROW(CException, "CJSON::nextObject", CMessage("Cannot parse JSON format."),
                      CMessage("Text '%1' does not name an attribute.") << attribute);
        std::string name;
        qel_text::token(attribute, ':', name, '"');
        qel_text::trimLeftAny(name, kBlanks);
        qel_text::trimRightAny(name, kBlanks);
        qel_text::trimLeft(name, '"');
        qel_text::trimRight(name, '"');
        std::string value = attribute;
        qel_text::trimLeftAny(value, kBlanks);
        qel_text::trimRightAny(value, kBlanks);
        removeEnclosing(value, '[', ']', true);
        map[name] = process_control_chars(value);
    }
    return true;
}

void CJSON::splitObjects(std::string text, std::vector<std::string>& list) {
    qel_text::trimLeft(text, ' ');
    qel_text::trimRight(text, ' ');
    std::string field;
    while (_extractField(text, field, '{', '}'))
        list.push_back(field);
}

} // namespace qel
