// class_b/dhcp/dhcp_database/CReplicatePeerInfo.cpp
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

namespace qel {

namespace {

bool folderChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
}

} // namespace

CReplicatePeerInfo::CReplicatePeerInfo(const qel::CStringMap& text)
    : _target(text.getOr("target", "")),
      _logdir(logFolder(_target, text.getOr("logdir", ""))),
      _consoleUser(text.getOr("console_user", "")), _consolePass(text.getOr("console_pass", "")),
      _hbMonitor(text.getOr("hb_monitor", "")), _enabled(text.getBoolOr("enabled", true)),
      _oid(text.getLongOr("oid", -1)) {
    const std::string classes = text.getOr("classes", "");
    size_t start = 0;
    while (start <= classes.size()) {
        size_t comma = classes.find(',', start);
        if (comma == std::string::npos)
            comma = classes.size();
        std::string item = classes.substr(start, comma - start);
        qel::qel_text::trimLeftAny(item, " \t");
        qel::qel_text::trimRightAny(item, " \t");
        if (!item.empty()) {
            if (item[0] == '!') {
                qel::qel_text::trimLeftAny(item, "!");
                _excluded.insert(item);
            } else {
                _included.insert(item);
            }
        }
        start = comma + 1;
    }
}

bool CReplicatePeerInfo::takesClass(const std::string& className) const {
    if (_included.empty() || _excluded.count(className) != 0)
        return false;
    if (_included.count("*") != 0 || _included.count("all") != 0)
        return true;
    return _included.count(className) != 0;
}

bool CReplicatePeerInfo::isSafeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (!folderChar(c))
            return false;
    return true;
}

std::string CReplicatePeerInfo::safeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return std::string(name.size() + 1, '_');
    std::string safe = name;
    for (char& c : safe)
        if (!folderChar(c))
            c = '_';
    return safe;
}

std::string CReplicatePeerInfo::logFolder(const std::string& target, const std::string& logdir) {
    return safeFolderName(logdir.empty() ? target : logdir);
}

} // namespace qel
