// class_a/standard/CMessageEntry.cpp
#include "class_a/standard/CMessageEntry.h"

namespace qel {

std::string CMessageEntry::text(const std::string& locale) const {
    auto it = _texts.find(locale);
    if (it == _texts.end())
        it = _texts.find("en_US");
    return it == _texts.end() ? std::string() : it->second;
}

} // namespace qel
