// class_a/standard/CVersionStat.cpp
#include "class_a/standard/CVersionStat.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CStat.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qel {

namespace {

std::string escapeWildcards(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The prefix read as the C library's strtol reads it; -1 beyond the 32-bit range.
int32_t leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return -1;
    }
    return static_cast<int32_t>(value);
}

} // namespace

CVersionStat::CVersionStat(const std::string& directory, const std::string& baseName, int32_t width)
    : _directory(directory), _baseName(baseName), _width(width) {}

CVersionStat::~CVersionStat() = default;

std::string CVersionStat::_prefix(int32_t version) const {
    // Printed as the 32-bit unsigned number "%0*lu" takes.
    unsigned long number = static_cast<uint32_t>(version);
    int size = std::snprintf(nullptr, 0, "%0*lu-", _width, number);
    std::string prefix(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(prefix.data(), prefix.size(), "%0*lu-", _width, number);
    prefix.resize(static_cast<size_t>(size));
    return prefix;
}

std::string CVersionStat::versionName(int32_t version) const {
    if (version == -1)
        return "*-" + _baseName;
    return _prefix(version) + _baseName;
}

std::string CVersionStat::_pattern(int32_t version) const {
    if (version == -1)
        return "*-" + escapeWildcards(_baseName);
    return escapeWildcards(versionName(version));
}

int32_t CVersionStat::versionOf(const std::string& name) const {
    auto dash = name.find('-');
    if (dash == std::string::npos)
        return -1;
    std::string prefix = name.substr(0, dash);
    int32_t version = leadingNumber(prefix);
    if (version != 0)
        return version;
    return prefix + "-" == _prefix(0) ? 0 : -1;
}

std::list<CDirEnt> CVersionStat::_allVersions() const {
    std::list<CDirEnt> entries;
    CStat::findFiles(_directory, _pattern(-1), entries, 0);
    return entries;
}

int32_t CVersionStat::newestVersion(std::list<CDirEnt>& list) const {
    std::list<CDirEnt> entries = _allVersions();
    int32_t newest = -1;
    for (const auto& entry : entries)
        newest = std::max(newest, versionOf(entry.name()));
    if (newest < 0)
        return -1;
    list.clear();
    for (const auto& entry : entries)
        if (versionOf(entry.name()) == newest)
            list.push_back(entry);
    list.sort();
    return newest;
}

int32_t CVersionStat::versionFrom(std::list<CDirEnt>& list, int32_t version) const {
    if (version < 0)
        version = 0;
    list.clear();
    CStat::findFiles(_directory, _pattern(version), list, 0);
    if (!list.empty()) {
        list.sort();
        return version;
    }
    std::list<CDirEnt> entries = _allVersions();
    int32_t found = -1;
    for (const auto& entry : entries) {
        int32_t v = versionOf(entry.name());
        if (v >= version && (found < 0 || v < found))
            found = v;
    }
    if (found < 0)
        return -1;
    for (const auto& entry : entries)
        if (versionOf(entry.name()) == found)
            list.push_back(entry);
    list.sort();
    return found;
}

int32_t CVersionStat::nextVersion() const {
    std::list<CDirEnt> list;
    int32_t newest = newestVersion(list);
    if (newest == std::numeric_limits<int32_t>::max())
        QEL_THROW(CException, "CVersionStat::nextVersion",
                  CMessage("Cannot number the next version of '%1'.") << _baseName,
                  CMessage("The highest version number is taken."));
    return newest + 1;
}

} // namespace qel
