// class_b/dhcp/leasecast/CSyncConstants.h
#pragma once
#include <string>

/// File and folder names of the transaction logs, shared by the writer, the publishers and the
/// factory.
class CSyncConstants {
public:
    virtual ~CSyncConstants();

    static std::string workingFileName() { return "transactions.log"; }
    static std::string closedFilePattern() { return "*-transactions.log"; }
    static std::string syncFolderName() { return "sync"; }
    static std::string resyncFolderName() { return "resync"; }
    /// The folder, a separator and "resync".
    static std::string resyncFolder(const std::string& folder);
    /// The storage path, a separator and "sync".
    static std::string syncFolder(const std::string& storagePath);
    /// Creates the folder with mode 0700 (absent parents are not made); 0 or errno.
    static int makeFolder(const std::string& path);
};
