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

int CSyncConstants::makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}
