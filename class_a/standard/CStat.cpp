// class_a/standard/CStat.cpp
#include "class_a/standard/CStat.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"
#include "platform/Files.h"

#include <vector>

namespace qel {

CStat::~CStat() = default;

bool CStat::exists(const std::string& path) {
    if (path.empty())
        return false;
    bool isDirectory = false;
    return platform::fileStatus(path, isDirectory) == 0;
}

bool CStat::isDirectory(const std::string& path) {
    if (path.empty())
        return false;
    bool isDirectory = false;
    return platform::fileStatus(path, isDirectory) == 0 && isDirectory;
}

bool CStat::isFile(const std::string& path) {
    if (path.empty())
        return false;
    bool isDirectory = true;
    return platform::fileStatus(path, isDirectory) == 0 && !isDirectory;
}

void CStat::rm(const std::string& path) {
    if (int error = platform::removeFile(path))
        QEL_THROW_SYSTEM_STATIC(CException, "CStat::rm",
                                CMessage("Failed to remove file '%1'.") << path, error);
}

void CStat::rmdir(const std::string& path) {
    if (isDirectory(path)) {
        if (int error = platform::removeDirectory(path))
            QEL_THROW_SYSTEM_STATIC(CException, "CStat::rmdir",
                                    CMessage("Cannot remove directory '%1'.") << path, error);
    } else if (isFile(path)) {
        QEL_THROW_STATIC(CException, "CStat::rmdir",
                         CMessage("Cannot remove directory '%1'.") << path,
                         CMessage("Path specification is a file."));
    }
}

void CStat::findFiles(const std::string& directory, const std::string& pattern,
                      std::list<CDirEnt>& list, int32_t kind) {
    if (!isDirectory(directory))
        QEL_THROW_STATIC(CException, "CStat::findFiles", CMessage("Cannot stat '%1'.") << directory,
                         CMessage("Not a directory."));
    list.clear();
    std::vector<std::string> names;
    if (int error = platform::scanDirectory(directory, names))
        QEL_THROW_SYSTEM_STATIC(CException, "CStat::findFiles",
                                CMessage("Cannot enumerate files in directory '%1'.") << directory,
                                error);
    for (const auto& name : names) {
        if (!qel_text::wildcardMatch(pattern, name))
            continue;
        std::string path = directory + "/" + name;
        bool isDirectory = false;
        if (platform::fileStatus(path, isDirectory) != 0)
            continue;
        bool keep = (kind == 0 && !isDirectory) || (kind == 1 && isDirectory) || kind == 2;
        if (keep)
            list.emplace_back(path, name, isDirectory);
    }
}

void CStat::findFiles(const std::string& directory, const std::string& pattern,
                      std::list<CDirEnt>& list) {
    findFiles(directory, pattern, list, 0);
}

void CStat::findDirectories(const std::string& directory, const std::string& pattern,
                            std::list<CDirEnt>& list) {
    findFiles(directory, pattern, list, 1);
}

void CStat::findEntries(const std::string& directory, const std::string& pattern,
                        std::list<CDirEnt>& list) {
    findFiles(directory, pattern, list, 2);
}

void CStat::rmFiles(const std::string& directory, const std::string& pattern) {
    std::list<CDirEnt> list;
    findFiles(directory, pattern, list, 0);
    for (const auto& entry : list)
        rm(entry.path());
}

bool CStat::findDirectoryUp(std::string& path, int32_t levels) {
    std::string candidate = path;
    for (int32_t tried = 0; tried < levels || tried == 0; ++tried) {
        if (isDirectory(candidate)) {
            path = candidate;
            return true;
        }
        candidate = "../" + candidate;
    }
    return false;
}

} // namespace qel
