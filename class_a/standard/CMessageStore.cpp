// class_a/standard/CMessageStore.cpp
#include "class_a/standard/CMessageStore.h"

#include "class_a/standard/CMessage.h"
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

} // namespace qel
