// class_a/standard/CMessageEntry.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace qel {

/// One message of the store: its id (-1 for none) and its format text per locale.
class CMessageEntry {
public:
    CMessageEntry() = default;
    explicit CMessageEntry(int32_t id) : _id(id) {}

    int32_t id() const { return _id; }
    void setId(int32_t id) { _id = id; }
    const std::map<std::string, std::string>& texts() const { return _texts; }

    /// The locale's text, else the "en_US" text, else the empty text.
    std::string text(const std::string& locale) const;
    void setText(const std::string& locale, const std::string& text) { _texts[locale] = text; }

private:
    int32_t _id = -1;
    std::map<std::string, std::string> _texts;
};

} // namespace qel
