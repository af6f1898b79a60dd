// class_b/dhcp/leasecast/CSyncConstants.cpp
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <cerrno>
#include <sys/stat.h>

CSyncConstants::~CSyncConstants() = default;

std::string CSyncConstants::resyncFolder(const std::string& folder) {
    return folder + "/" + resyncFolderName();
}

std::string CSyncConstants::syncFolder(const std::string& storagePath) {
    return storagePath + "/" + syncFolderName();
}

bool CSyncConstants::isSafeFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

int CSyncConstants::makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}
