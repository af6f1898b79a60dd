// class_b/dhcp/leasecast/CSyncConstants.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

class CMasterController;

/// File and folder names of the transaction logs, shared by the writer, the publishers and the
/// factory.
class CSyncConstants {
public:
    virtual ~CSyncConstants();

    static std::string workingFileName() { return "transactions.log"; }
    static std::string closedFilePattern() { return "*-transactions.log"; }
    static std::string syncFolderName() { return "sync"; }
    static std::string resyncFolderName() { return "resync"; }
    /// The end of a console's refusal of a transaction while an earlier attempt of the same
    /// peer is still applied on another session: the file is sent again at the next interval.
    static std::string busyRefusal() { return "send it again later."; }
    /// The end of a console's refusal of a record that met another session's change of the
    /// same object, as it ends busyRefusal: the file is sent again at the next interval.
    static std::string conflictRefusal() {
        return "Another session changed the same object at the same time; send it again later.";
    }
    /// The folder, a separator and "resync".
    static std::string resyncFolder(const std::string& folder);
    /// The storage path, a separator and "sync".
    static std::string syncFolder(const std::string& storagePath);
    /// Below the sync folder, one empty file per peer folder name marks a peer while the
    /// plug-in runs; a mark that a start finds makes the peer owe a full copy. No peer folder
    /// takes the name: '+' is not among a folder name's characters.
    static std::string runningFolderName() { return "+running"; }
    static std::string runningFolder(const std::string& syncFolder);
    static std::string runningMark(const std::string& syncFolder, const std::string& logdir);
    /// Beside the sync folder, one empty file per peer folder the writer made, so that a start
    /// can tell a peer folder (or the whole sync folder) that went missing from one never made.
    static std::string knownFolderName() { return "sync.known"; }
    static std::string knownFolder(const std::string& storagePath);
    static std::string knownMark(const std::string& storagePath, const std::string& logdir);
    /// Whether a link is at the path (never followed where the writer writes).
    static bool isLink(const std::string& path);
    /// Creates the folder with mode 0700 (absent parents are not made); 0 or errno.
    static int makeFolder(const std::string& path);

    /// The caps of one replicated transaction at a receiving console, which the peers are
    /// configured alike for: closed logs are kept within both.
    static const char* keyMaxRecords() { return "rconsole.replication.max_records"; }
    static const char* keyMaxBytes() { return "rconsole.replication.max_bytes"; }
    /// The default "sync.interval": a change leaves within about two of them after its commit
    /// (the writer closes the log, the publisher finds it).
    static constexpr int32_t defaultInterval = 1;
    static constexpr uint32_t defaultMaxRecords = 250000;
    static constexpr uint32_t defaultMaxBytes = uint32_t{256} << 20;
    /// The configured caps; a setting that is not a number from 1 to 4294967295 is reported
    /// and the default holds.
    static uint32_t maxRecords(CMasterController* controller);
    static uint32_t maxBytes(CMasterController* controller);
    /// What a change record takes in a log at most: the record, its empty line and a context
    /// record before it.
    static uint64_t framedSize(const std::string& record);
};

} // namespace qel
