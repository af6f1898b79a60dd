// class_a/standard/CMessageStore.cpp
#include "class_a/standard/CMessageStore.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

namespace qel {

void CMessageStore::setLocales(std::string text) {
    std::string item;
    while (qel_text::token(text, ',', item)) {
        qel_text::trimRightAny(item, " \t");
        qel_text::trimLeftAny(item, " \t");
        _locales.insert(item);
    }
}

void CMessageStore::setEntry(const std::string& english, const CMessageEntry& entry) {
    _messages[english] = entry;
}

void CMessageStore::translate(CMessage& message, const std::string& locale) const {
    const auto it = _messages.find(message.format());
    if (it == _messages.end()) {
        message.setId(-1);
        return;
    }
    message.setId(it->second.id());
    std::string text = it->second.text(locale);
    if (!text.empty())
        message.setFormat(text);
}

void CMessageStore::translate(std::string& text, const std::string& locale) const {
    const auto it = _messages.find(text);
    if (it == _messages.end())
        return;
    std::string translated = it->second.text(locale);
    if (!translated.empty())
        text = translated;
}

void CMessageStore::_processRecord(const std::string& record, uint32_t line) {
    CStringMap pairs(record, "\n", 0, false);
    CMessageEntry entry(pairs.getLongOr("id", -1));
    pairs.erase("id");
    pairs.erase("description");
    const auto english = pairs.find("en_US");
    if (english == pairs.end())
        QEL_THROW(CException, "CMessageStore::_processRecord",
                  CMessage("Invalid record at line %1 in message locale file %2.")
                      << line << fileName(),
                  CMessage("Missing key 'en_US'."));
    const std::string key = english->second;
    const bool all = _locales.count("*") != 0;
    // A locale given twice ends with its last value.
    for (const auto& [locale, text] : pairs)
        if (all || _locales.count(locale) != 0)
            entry.setText(locale, text);
    _messages[key] = entry;
}

} // namespace qel
