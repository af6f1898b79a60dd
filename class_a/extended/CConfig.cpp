// class_a/extended/CConfig.cpp
#include "class_a/extended/CConfig.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CQuotedText.h"
#include "platform/Files.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <vector>

namespace qel {

namespace {

// The lines of a file, ended by line feeds, carriage returns or both (CR LF is one end), so
// that a file written with carriage returns alone reads as its lines and not as one; false
// with errno set when the file cannot be read or is no regular file (EINVAL; a FIFO or a
// device is not waited on).
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::string content;
    if (const int error = platform::readRegularFile(path, content, CConfig::kMaxFileBytes);
        error != 0) {
        errno = error;
        return false;
    }
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = 0;
        for (size_t end = line.find('\r'); end != std::string::npos; end = line.find('\r', start)) {
            lines.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        lines.push_back(line.substr(start));
    }
    return true;
}

void trimBlanksAndZeros(std::string& line) {
    static const char kTrimmed[] = {' ', '\0'};
    const std::string trimmed(kTrimmed, sizeof kTrimmed);
    const size_t first = line.find_first_not_of(trimmed);
    if (first == std::string::npos) {
        line.clear();
        return;
    }
    line.erase(line.find_last_not_of(trimmed) + 1);
    line.erase(0, first);
}

// True when following the renames from the key comes back to a key already passed; renaming
// such a key would never end.
bool leadsIntoCycle(const CStringMap& renames, const std::string& key) {
    std::set<std::string> seen{key};
    std::string current = key;
    for (;;) {
        auto it = renames.find(current);
        if (it == renames.end())
            return false;
        current = it->second;
        if (!seen.insert(current).second)
            return true;
    }
}

} // namespace

CConfig::CConfig(const char* version, const char* build, const std::string& fileName)
    : CStringMap(false), _fileName(fileName), _renames(false) {
    setVersion(version);
    setBuild(build);
}

CConfig::~CConfig() = default;

bool CConfig::load(std::string fileName) {
    if (!fileName.empty())
        _fileName = fileName;
    if (_fileName.empty())
        return false;
    std::vector<std::string> lines;
    if (!readLines(_fileName, lines))
        return false;
    std::string text;
    // The line each key was first set on, to name both lines of a key set twice.
    std::map<std::string, uint32_t> firstLines;
    _duplicates.clear();
    uint32_t number = 0;
    for (std::string& line : lines) {
        ++number;
        trimBlanksAndZeros(line);
        if (line.empty())
            continue;
        // A key without "=" is trimmed as a key before "=" is: save writes it with "=", and it
        // must read back as the same key, not as another one it would sort before.
        if (line.find('=') == std::string::npos)
            line += '=';
        CStringMap one(false);
        one.assign(line);
        for (const auto& entry : one) {
            const auto [first, added] = firstLines.emplace(entry.first, number);
            if (!added)
                _duplicates.push_back({entry.first, first->second, number});
        }
        text += line;
        text += '\n';
    }
    assign(text);
    _applyRenames();
    return true;
}

bool CConfig::save(std::string fileName) {
    if (!fileName.empty())
        _fileName = fileName;
    if (_fileName.empty())
        return false;
    {
        // Only an existing file is rewritten.
        std::ifstream probe(_fileName, std::ios::binary);
        if (!probe.is_open())
            return false;
    }
    return platform::replaceExistingFile(_fileName, string()) == 0;
}

void CConfig::merge(std::string directory) {
    const std::string path = directory + "/" + mergeFileName();
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        const int error = errno;
        if (error == ENOENT)
            return;
        QEL_THROW(CException, "CConfig::merge",
                  CMessage("Cannot read merge file '%1'.") << path,
                  error == EINVAL  ? CMessage("Not a regular file.")
                  : error == EFBIG ? CMessage("The file is longer than %1 bytes.")
                                         << static_cast<uint64_t>(kMaxFileBytes)
                                   : CMessage("%1") << CException::systemErrorText(error));
    }
    for (const std::string& line : lines) {
        if (!line.empty())
            _mergeLine(line);
    }
    _applyRenames();
    // A merge file that could not be saved stays and is applied again at the next start.
    if (save(std::string()))
        platform::removeFile(path);
}

void CConfig::addRename(const std::string& oldKey, const std::string& newKey) {
    _renames.set(oldKey, newKey);
}

void CConfig::_mergeLine(const std::string& line) {
    // command " " name "=" value ["=" ...], nothing trimmed.
    const size_t blank = line.find(' ');
    const std::string command = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const size_t equals = rest.find('=');
    const std::string name = rest.substr(0, equals);
    std::string value;
    if (equals != std::string::npos) {
        value = rest.substr(equals + 1);
        const size_t next = value.find('=');
        if (next != std::string::npos)
            value.erase(next);
    }
    if (name.empty())
        return;
    if (command == "set") {
        set(name, value);
    } else if (command == "add") {
        if (!exists(name))
            set(name, value);
    } else if (command == "del") {
        erase(name);
    }
}

void CConfig::_applyRenames() {
    if (_renames.empty())
        return;
    // One rename per walk; the walk starts again from the first key after each.
    bool renamed = true;
    while (renamed) {
        renamed = false;
        for (auto it = begin(); it != end(); ++it) {
            auto rename = _renames.find(it->first);
            if (rename == _renames.end() || leadsIntoCycle(_renames, it->first))
                continue;
            const std::string oldKey = it->first;
            const std::string value = it->second;
            set(rename->second, value);
            erase(oldKey);
            renamed = true;
            break;
        }
    }
}

uint32_t CConfig::number(const std::string& key, uint32_t defaultValue, uint32_t least,
                         uint32_t most) const {
    const std::string text = getOr(key, "");
    if (text.empty())
        return defaultValue;
    // No blanks, signs or radix prefixes: the C conversions would take " 12", "+12" and, for
    // "-1", the wrapped value. Reading stops once past the bound, long before 64 bits overflow.
    uint64_t value = 0;
    bool valid = true;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > most) {
            valid = false;
            break;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!valid || value < least || value > most)
        QEL_THROW(CException, "CConfig::number", CMessage("Cannot read setting '%1'.") << key,
                  CMessage("Value %1 is not a number from %2 to %3.")
                      << CQuotedText::quoted(text) << least << most);
    return static_cast<uint32_t>(value);
}

} // namespace qel
