// class_b/dhcp/leasecast/CSyncConstants.cpp
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"

#include <cerrno>
#include <sys/stat.h>

namespace qel {

// Builds the paths of the log, re-sync and mark folders by joining names with a slash, without
// looking at the disk, and holds the few helpers that do touch it. The caps come from the
// configuration on each call, with a default when that fails. All of it is static and keeps no
// state.
CSyncConstants::~CSyncConstants() = default;

std::string CSyncConstants::resyncFolder(const std::string& folder) {
    return folder + "/" + resyncFolderName();
}

std::string CSyncConstants::syncFolder(const std::string& storagePath) {
    return storagePath + "/" + syncFolderName();
}

std::string CSyncConstants::runningFolder(const std::string& syncFolder) {
    return syncFolder + "/" + runningFolderName();
}

std::string CSyncConstants::runningMark(const std::string& syncFolder, const std::string& logdir) {
    return runningFolder(syncFolder) + "/" + logdir;
}

std::string CSyncConstants::knownFolder(const std::string& storagePath) {
    return storagePath + "/" + knownFolderName();
}

std::string CSyncConstants::knownMark(const std::string& storagePath, const std::string& logdir) {
    return knownFolder(storagePath) + "/" + logdir;
}

bool CSyncConstants::isLink(const std::string& path) {
    // lstat looks at the link itself, where stat would report its target. A path that is missing
    // or can't be read gives false.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

int CSyncConstants::makeFolder(const std::string& path) {
    // A folder that is already there is a failure too (EEXIST), so callers test for it first.
    if (::mkdir(path.c_str(), 0700) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

namespace {

uint32_t setting(CMasterController* controller, const char* key, uint32_t defaultValue) {
    if (controller == nullptr)
        return defaultValue;
    try {
        return controller->config()->number(key, defaultValue);
    } catch (const qel::CException&) {
        CLeasecastLog::reportCaught(controller);
        return defaultValue;
    }
}

} // namespace

uint32_t CSyncConstants::maxRecords(CMasterController* controller) {
    return setting(controller, keyMaxRecords(), defaultMaxRecords);
}

uint32_t CSyncConstants::maxBytes(CMasterController* controller) {
    return setting(controller, keyMaxBytes(), defaultMaxBytes);
}

// The longest framing is counted: one newline after the record and 15 bytes of context record, so
// a record of 100 bytes counts as 116.
uint64_t CSyncConstants::framedSize(const std::string& record) {
    return record.size() + 1 + std::string("set_context=4\n\n").size();
}

} // namespace qel
