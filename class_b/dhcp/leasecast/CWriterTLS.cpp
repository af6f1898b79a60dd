// class_b/dhcp/leasecast/CWriterTLS.cpp
#include "class_b/dhcp/leasecast/CWriterTLS.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CPublisherTask.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace qel {

// Keeps a log target and a publisher per replication peer, both under the peer's id, and writes
// change records to the targets. open() comes before addPeer, which copies the limits into each
// target. A mark file stands for a peer from addPeer until its clean removal. A failed write puts
// the peer in _owing, which keeps the mark on disk, so that the next start finds it and makes the
// re-sync folder. Changes to the peers are passed on to _peerSet, the copy other threads read.
CWriterTLS::CWriterTLS(CMasterController* controller, PublisherMaker maker)
    : _controller(controller), _maxRecords(CSyncConstants::defaultMaxRecords),
      _maxBytes(CSyncConstants::defaultMaxBytes),
      _maker(maker ? std::move(maker) : PublisherMaker(startPublisher)) {}

CWriterTLS::~CWriterTLS() {
    try {
        // Nothing may leave a destructor, so whatever close() throws ends in the log. After an
        // explicit close() this call finds no peers and does nothing.
        close();
    } catch (...) {
        CLeasecastLog::reportCaught(_controller);
    }
}

// Hands the task over only when run() returned 0; otherwise the task is destroyed here and the
// caller gets the code with an empty pointer.
int CWriterTLS::startPublisher(CMasterController* controller, const std::string& folder,
                               const CReplicatePeerInfo& peer,
                               std::unique_ptr<CPublisherTask>& out) {
    auto task = std::make_unique<CPublisherTask>(peer.target(), folder, peer.consoleUser(),
                                                 peer.consolePass(), peer.enabled(), controller);
    const int started = task->run();
    if (started == 0)
        out = std::move(task);
    return started;
}

void CWriterTLS::open() {
    try {
        // The present value serves as the default, and it also stays when reading the setting
        // throws.
        _interval = _controller->config()->getLongOr("sync.interval", _interval);
    } catch (const CException&) {
        CLeasecastLog::reportCaught(_controller);
    }
    // Targets get these limits when they are added, so peers added before this point would keep
    // the built-in defaults.
    _maxRecords = CSyncConstants::maxRecords(_controller);
    _maxBytes = CSyncConstants::maxBytes(_controller);
}

std::string CWriterTLS::syncFolder() const {
    return CSyncConstants::syncFolder(_controller->storagePath());
}

std::string CWriterTLS::peerFolder(const CReplicatePeerInfo& peer) const {
    return syncFolder() + "/" + peer.logdir();
}

// Checks everything that can be refused before it starts or creates anything: the folder name, a
// link, a folder shared with another peer. Then the publisher starts, the target is registered,
// the marks are made and the log is opened. An id that is already there is left as it is;
// refreshPeer is the way to change it.
void CWriterTLS::addPeer(int32_t peerId, const CReplicatePeerInfo& peer,
                         const std::string& previous) {
    if (_targets.count(peerId) != 0)
        return;
    if (!CReplicatePeerInfo::isSafeFolderName(peer.logdir()))
        QEL_THROW(CException, "CWriterTLS::addPeer",
                  CMessage("Cannot create directory '%1' for synchronization with server %2.")
                      << peer.logdir() << peer.target(),
                  CMessage("The folder name is not a single plain name."));
    const std::string folder = peerFolder(peer);
    // Another user's link would make the writer write, and the publisher send, wherever it
    // points.
    if (CSyncConstants::isLink(folder))
        QEL_THROW(CException, "CWriterTLS::addPeer",
                  CMessage("Cannot use directory '%1' for synchronization with server %2.")
                      << folder << peer.target(),
                  CMessage("It is a symbolic link, and the host follows no link in its folders."));
    // Two peers in one folder would each publish part of the other's changes.
    for (const auto& [id, other] : _targets)
        if (other.folder() == folder)
            QEL_THROW(CException, "CWriterTLS::addPeer",
                      CMessage("Cannot add replication peer '%1'.") << peer.target(),
                      CMessage("Replication peers '%1' and '%2' have the same log folder '%3'.")
                          << other.peer().target() << peer.target() << peer.logdir());
    // A folder made before and gone now (removed while the host was down) lost what it held
    // for the peer: the peer's full copy (CReceiverTLS::addPeers) makes up for it.
    if (!CStat::isDirectory(folder) && (previous.empty() || !CStat::isDirectory(previous)) &&
        CStat::exists(CSyncConstants::knownMark(_controller->storagePath(), peer.logdir())))
        CLeasecastLog::log(_controller, CException::Warning,
                           CMessage("The log folder '%1' of server %2 is missing: the server "
                                    "gets a full copy.")
                               << folder << peer.target());
    CWriterTarget target(_controller, folder, peer);
    target.setLimits(_maxRecords, _maxBytes);
    std::unique_ptr<CPublisherTask> publisher;
    // The publisher starts before the target is registered, so a peer whose publisher does not
    // start leaves no target and no new folder behind. The pointer may stay null although the
    // maker returned 0.
    if (_maker(_controller, folder, peer, publisher) != 0) {
        CLeasecastLog::log(_controller, CException::Error,
                           CMessage("Failed to add replication peer '%1'.") << peer.target());
        return;
    }
    try {
        _addTarget(peerId, target, previous);
    } catch (const CException&) {
        // The publisher already runs, but the peer was not registered, so nothing else would stop
        // it.
        if (publisher)
            publisher->stop();
        throw;
    }
    // The map holds a copy of the local target; it is the copy that must be opened and written to.
    CWriterTarget& added = _targets.find(peerId)->second;
    // The folder exists by now, so the known mark never stands for a folder that was not made.
    _know(peer);
    // Before open(), so that the running mark is on disk, and a re-sync folder owed from the last
    // run is there, before the log takes changes.
    _mark(peerId, added);
    added.open();
    _publishers[peerId] = std::move(publisher);
    _publishPeers();
    CLeasecastLog::log(_controller, CException::Audit,
                       CMessage("Replication peer '%1' has been added.") << peer.target());
}

// Makes sure the folder exists, then registers the target. A missing folder is made by moving the
// previous one, which brings along the logs not yet sent, or is created empty when there is no
// previous one. If both exist, the previous folder stays where it is.
void CWriterTLS::_addTarget(int32_t peerId, const CWriterTarget& target,
                            const std::string& previous) {
    const std::string& folder = target.folder();
    // Made a link meanwhile: still never followed.
    if (CSyncConstants::isLink(folder))
        QEL_THROW(CException, "CWriterTLS::_addTarget",
                  CMessage("Cannot use directory '%1' for synchronization with server %2.")
                      << folder << target.peer().target(),
                  CMessage("It is a symbolic link, and the host follows no link in its folders."));
    if (!CStat::isDirectory(folder)) {
        if (!previous.empty() && CStat::isDirectory(previous)) {
            // Never over a folder that appeared meanwhile.
            if (int error = qel::platform::renameNoReplace(previous, folder))
                QEL_THROW_SYSTEM(CException, "CWriterTLS::_addTarget",
                                 CMessage("Cannot move directory '%1' to '%2' for "
                                          "synchronization with server %3.")
                                     << previous << folder << target.peer().target(),
                                 error);
        } else if (int error = CSyncConstants::makeFolder(folder)) {
            QEL_THROW_SYSTEM(CException, "CWriterTLS::_addTarget",
                             CMessage("Cannot create directory '%1' for synchronization with "
                                      "server %2.")
                                 << folder << target.peer().target(),
                             error);
        }
    }
    // emplace does not replace an existing entry, so an old one has to go first.
    _targets.erase(peerId);
    _targets.emplace(peerId, target);
}

// Takes the peer out and adds it again with the new record, keeping its files and its mark. When
// the log folder's name changes, the running mark is renamed along with it, and addPeer moves the
// folder.
void CWriterTLS::refreshPeer(int32_t peerId, const CReplicatePeerInfo& peer) {
    auto found = _targets.find(peerId);
    if (found == _targets.end())
        return;
    // Folder and peer are copied, because _removeOne destroys the target they belong to.
    const std::string oldFolder = found->second.folder();
    const CReplicatePeerInfo old = found->second.peer();
    const int32_t index = old.serverIndex();
    _removeOne(peerId, false, true);
    // A copy, so that the index can be filled in: if the old peer had index 3 and the record says
    // -1, the peer keeps 3 and still does not get its own changes back.
    CReplicatePeerInfo fresh(peer);
    // The index comes from the heartbeat, not from the record.
    if (fresh.serverIndex() == -1)
        fresh.setServerIndex(index);
    // The mark goes with the folder; a refresh is no new start.
    if (old.logdir() != fresh.logdir() && CStat::exists(_markPath(old)) &&
        qel::platform::renameNoReplace(_markPath(old), _markPath(fresh)) != 0)
        _unmark(old);
    // The old name's known mark has to go, or a later peer of that name would be reported as
    // having lost its folder.
    if (old.logdir() != fresh.logdir())
        _forget(old);
    addPeer(peerId, fresh, oldFolder);
}

void CWriterTLS::removePeer(int32_t peerId, bool deleteFiles) {
    // The ids are collected first, since _removeOne erases from both maps and would invalidate a
    // running iteration.
    std::vector<int32_t> ids;
    for (const auto& entry : _targets)
        if (peerId == -1 || entry.first == peerId)
            ids.push_back(entry.first);
    // Adds publishers that have no target; the count test keeps an id from being listed twice.
    for (const auto& entry : _publishers)
        if ((peerId == -1 || entry.first == peerId) && _targets.count(entry.first) == 0)
            ids.push_back(entry.first);
    for (int32_t id : ids)
        _removeOne(id, deleteFiles);
}

// Stops the publisher first, so that it no longer works in the folder while the log is closed and
// files are deleted. The mark goes only if the files go too, or if this is a real removal and the
// peer owes no copy. With keepMark, the entries in _marked and _owing survive for the addPeer that
// follows.
void CWriterTLS::_removeOne(int32_t peerId, bool deleteFiles, bool keepMark) {
    auto publisher = _publishers.find(peerId);
    if (publisher != _publishers.end() && publisher->second)
        publisher->second->stop();
    auto found = _targets.find(peerId);
    if (found != _targets.end()) {
        CWriterTarget& target = found->second;
        try {
            target.close();
        } catch (const CException&) {
            CLeasecastLog::reportCaught(_controller);
            // Enters the peer in _owing before the test below, so that a failed close keeps the
            // mark and the next start makes a full copy.
            _owesCopy(peerId, target);
        }
        if (deleteFiles) {
            // The re-sync folder lies inside the peer's folder, which can't be removed until it is
            // empty.
            _removeFiles(CSyncConstants::resyncFolder(target.folder()));
            _removeFiles(target.folder());
            _forget(target.peer());
        }
        // Every change is in the peer's logs, on disk: the peer is current.
        if (deleteFiles || (!keepMark && _owing.count(peerId) == 0))
            _unmark(target.peer());
        if (!keepMark) {
            _marked.erase(peerId);
            _owing.erase(peerId);
        }
        CLeasecastLog::log(_controller, CException::Audit,
                           CMessage("Replication peer '%1' has been removed.")
                               << target.peer().target());
        // The target's peer is used up to the log message above, so the entry is erased only now.
        _targets.erase(found);
        _publishPeers();
    }
    if (publisher != _publishers.end())
        _publishers.erase(publisher);
}

// Deletes the closed logs and the working file by name, then the folder. An error is reported and
// goes no further, so the rest of the peer's removal still takes place.
void CWriterTLS::_removeFiles(const std::string& folder) {
    try {
        if (!CStat::isDirectory(folder))
            return;
        CStat::rmFiles(folder, CSyncConstants::closedFilePattern());
        const std::string working = folder + "/" + CSyncConstants::workingFileName();
        if (CStat::exists(working))
            CStat::rm(working);
        CStat::rmdir(folder);
    } catch (const CException&) {
        CLeasecastLog::reportCaught(_controller);
    }
}

void CWriterTLS::refreshPeerIndex(int32_t peerId, const qel::CIPAddress&, int32_t index) {
    auto found = _targets.find(peerId);
    if (found != _targets.end()) {
        found->second.peer().setServerIndex(index);
        // Other threads judge by the copy in _peerSet, which would go on treating the index as
        // unknown.
        _publishPeers();
    }
}

void CWriterTLS::_publishPeers() {
    std::vector<CReplicatePeerInfo> peers;
    for (const auto& entry : _targets)
        peers.push_back(entry.second.peer());
    _peerSet.assign(std::move(peers));
}

void CWriterTLS::recordEvent(const CProtocolFamily& family, int32_t serverIndex,
                             const std::string& className, const std::string& record) {
    for (auto& entry : _targets) {
        CWriterTarget& target = entry.second;
        const CReplicatePeerInfo& peer = target.peer();
        if (!CWriterPeerSet::takes(peer, className, serverIndex)) {
            // takes() refuses for three reasons, and only the last one is logged: the peer is
            // enabled and takes the class, but the change was made on that very server.
            if (!peer.enabled() || !peer.takesClass(className))
                continue;
            CWriterPeerSet::logOrigin(_controller, className, peer.target(), serverIndex);
            continue;
        }
        // The limit applies to the record with its framing of 16 bytes. With the default of
        // 268435456, a record of 268435440 bytes still fits and one byte more is skipped, for this
        // peer only.
        if (CSyncConstants::framedSize(record) > _maxBytes) {
            CLeasecastLog::log(_controller, CException::Error,
                               CMessage("A change of class '%1' is not replicated to server %2: it "
                                        "is larger than the %3 bytes of a replicated transaction.")
                                   << className << peer.target() << _maxBytes);
            continue;
        }
        // One peer's failure does not keep the record from the others.
        try {
            target.write(family, className, record);
        } catch (const CException&) {
            CLeasecastLog::reportCaught(_controller);
            _owesCopy(entry.first, target);
        }
    }
}

void CWriterTLS::_owesCopy(int32_t peerId, const CWriterTarget& target) {
    // Only the first failure of a peer goes on, so that a full disk does not repeat the message
    // for each change.
    if (!_owing.insert(peerId).second)
        return;
    // The mark made at the start records the copy whatever the disk can still take; the folder
    // only holds the peer's logs back meanwhile.
    const std::string resync = CSyncConstants::resyncFolder(target.folder());
    if (!CStat::isDirectory(resync))
        CSyncConstants::makeFolder(resync);
    // The folder's result is not checked, because the debt rests on the mark, which _removeOne
    // leaves in place for peers in _owing.
    CLeasecastLog::log(_controller, CException::Error,
                       CMessage("Server %1 gets a full copy when the plug-in starts again: "
                                "changes could not be written to its log.")
                           << target.peer().target());
}

// Puts all present peers in debt at once, for changes that never came to recordEvent.
void CWriterTLS::missedChanges() {
    for (const auto& entry : _targets)
        _owesCopy(entry.first, entry.second);
}

std::string CWriterTLS::_markPath(const CReplicatePeerInfo& peer) const {
    return CSyncConstants::runningMark(syncFolder(), peer.logdir());
}

// Creates the peer's running mark, or acts on one that is already there. A mark set in this run is
// left alone, as after a refresh. One from an earlier run means that run did not end cleanly for
// the peer, so the re-sync folder is made, and the same file goes on as this run's mark.
void CWriterTLS::_mark(int32_t peerId, const CWriterTarget& target) {
    const std::string path = _markPath(target.peer());
    // insert() reports whether the id is new: new means this run has not marked the peer yet, so
    // an existing file comes from an earlier run.
    const bool ours = !_marked.insert(peerId).second;
    if (CStat::exists(path)) {
        if (ours)
            return;
        CLeasecastLog::log(_controller, CException::Warning,
                           CMessage("Server %1 gets a full copy before its logs: the host did "
                                    "not stop cleanly, or could not write every change to the "
                                    "server's log, when it last ran.")
                               << target.peer().target());
        const std::string resync = CSyncConstants::resyncFolder(target.folder());
        if (CStat::isDirectory(resync))
            return;
        if (int error = CSyncConstants::makeFolder(resync)) {
            // The mark stays until a start can make the folder.
            _owing.insert(peerId);
            CLeasecastLog::log(_controller, CException::Error,
                               CMessage("Cannot create directory '%1': server %2 gets its full "
                                        "copy at a later start.")
                                   << resync << target.peer().target(),
                               error);
        }
        return;
    }
    const std::string folder = CSyncConstants::runningFolder(syncFolder());
    int error = 0;
    // Syncing the parent puts the new folder's own entry on disk; without it a crash could lose
    // the folder together with the marks in it.
    if (!CStat::isDirectory(folder) && (error = CSyncConstants::makeFolder(folder)) == 0)
        qel::platform::syncPath(syncFolder());
    if (error == 0) {
        // O_EXCL fails if something appeared at the path since the check, and O_NOFOLLOW refuses a
        // link. The file stays empty, since its existence is the whole message.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        error = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
    }
    // On disk before any change is written for the peer.
    if (error == 0)
        error = qel::platform::syncPath(folder);
    if (error != 0)
        CLeasecastLog::log(_controller, CException::Error,
                           CMessage("Cannot create file '%1': changes for server %2 are not kept "
                                    "safe from a crash of this host.")
                               << path << target.peer().target(),
                           error);
}

// Syncs the folder only if a file was really removed. Without the sync, a mark could come back
// after a crash and cause a needless full copy.
void CWriterTLS::_unmark(const CReplicatePeerInfo& peer) {
    const std::string path = _markPath(peer);
    if (::unlink(path.c_str()) == 0)
        qel::platform::syncPath(CSyncConstants::runningFolder(syncFolder()));
}

// Records that the peer's folder was once made. Failures are passed over in silence: without the
// file, a folder that goes missing later is merely not noticed.
void CWriterTLS::_know(const CReplicatePeerInfo& peer) {
    const std::string storage = _controller->storagePath();
    const std::string mark = CSyncConstants::knownMark(storage, peer.logdir());
    if (CStat::exists(mark))
        return;
    const std::string folder = CSyncConstants::knownFolder(storage);
    if (!CStat::isDirectory(folder) && CSyncConstants::makeFolder(folder) != 0)
        return;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

// The result is ignored, as a mark that does not exist is already what is wanted.
void CWriterTLS::_forget(const CReplicatePeerInfo& peer) {
    ::unlink(CSyncConstants::knownMark(_controller->storagePath(), peer.logdir()).c_str());
}

// Learns missing server indexes first, then reopens the targets. An index already known is never
// replaced here, and a negative one from the publisher means there is no answer yet.
void CWriterTLS::dispatch() {
    // A peer whose index no heartbeat gave yet takes it from its console's answer, so that
    // what came from it is not written back to it.
    bool learned = false;
    for (auto& [id, target] : _targets) {
        const auto publisher = _publishers.find(id);
        if (target.peer().serverIndex() != -1 || publisher == _publishers.end() ||
            !publisher->second || publisher->second->peerIndex() < 0)
            continue;
        target.peer().setServerIndex(publisher->second->peerIndex());
        learned = true;
    }
    // One update after the loop covers all the indexes learned in this pass.
    if (learned)
        _publishPeers();
    for (auto& entry : _targets) {
        try {
            // Caught per target, so that one peer's failing log does not keep the others from
            // being reopened; the failing peer owes a full copy.
            entry.second.reopen();
        } catch (const CException&) {
            CLeasecastLog::reportCaught(_controller);
            _owesCopy(entry.first, entry.second);
        }
    }
}

void CWriterTLS::close() {
    // -1 stands for all peers. Their files stay for the next start, and peers without a debt lose
    // their mark, which makes this the clean stop.
    removePeer(-1, false);
}

} // namespace qel
