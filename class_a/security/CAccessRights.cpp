// class_a/security/CAccessRights.cpp
#include "class_a/security/CAccessRights.h"

#include "class_a/standard/qel_text.h"

namespace qel {

namespace {

struct RightName {
    int32_t bits;
    const char* name;
    const char* shortName;
};

const RightName kNames[] = {
    {CAccessRights::Read, "read", "r"},
    {CAccessRights::Write, "write", "w"},
    {CAccessRights::Execute, "execute", "x"},
    {CAccessRights::Create, "create", "c"},
};

} // namespace

void CAccessRights::fromString(const std::string& text) {
    std::string rest = text;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeft(item, ' ');
        if (qel_text::equalNoCase(item, "none") || qel_text::equalNoCase(item, "n"))
            return;
        if (item == "*" || qel_text::equalNoCase(item, "all") || qel_text::equalNoCase(item, "a")) {
            _rights |= All;
            continue;
        }
        for (const auto& n : kNames) {
            if (qel_text::equalNoCase(item, n.name) || qel_text::equalNoCase(item, n.shortName)) {
                _rights |= n.bits;
                break;
            }
        }
    }
}

std::string CAccessRights::toString() const {
    if (allows(None))
        return "none";
    std::string text;
    for (const auto& n : kNames) {
        if ((_rights & n.bits) == 0)
            continue;
        if (!text.empty())
            text += ',';
        text += n.name;
    }
    return text;
}

} // namespace qel
