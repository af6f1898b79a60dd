// class_b/dhcp/leasecast/CWriterTLS.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"
#include "class_b/dhcp/leasecast/CWriterPeerSet.h"
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace qel {

class CMasterController;

class CPublisherTask;

/// The writer thread's state: one target per replication peer with its log, and one publisher
/// task per peer. Touched by the writer thread only; no lock.
class CWriterTLS {
public:
    /// Builds and runs a peer's publisher (peer folder, peer) into the pointer, which may stay
    /// null when the peer is served without one; non-zero when it did not start.
    using PublisherMaker =
        std::function<int(CMasterController*, const std::string&, const CReplicatePeerInfo&,
                          std::unique_ptr<CPublisherTask>&)>;

    explicit CWriterTLS(CMasterController* controller, PublisherMaker maker = {});
    ~CWriterTLS();

    /// Reads "sync.interval"; a bad value is reported and the interval stays.
    void open();
    void addPeer(int32_t peerId, const CReplicatePeerInfo& peer, const std::string& previous);
    void refreshPeer(int32_t peerId, const CReplicatePeerInfo& peer);
    /// -1 removes every peer.
    void removePeer(int32_t peerId, bool deleteFiles);
    void refreshPeerIndex(int32_t peerId, const qel::CIPAddress& address, int32_t index);
    void recordEvent(const CProtocolFamily& family, int32_t serverIndex,
                     const std::string& className, const std::string& record);
    /// Closes, numbers and reopens every peer's working log.
    void dispatch();
    /// Removes every peer, closing and numbering its working log; keeps the files.
    void close();
    /// Changes were lost before they reached the writer: every peer owes a full copy.
    void missedChanges();

    int32_t interval() const { return _interval; }
    std::string syncFolder() const;
    /// The folder of a peer's logs below the sync folder.
    std::string peerFolder(const CReplicatePeerInfo& peer) const;
    const std::map<int32_t, CWriterTarget>& targets() const { return _targets; }
    /// The peers as other threads may ask about them, kept in step with the targets.
    const CWriterPeerSet& peerSet() const { return _peerSet; }

    /// The default maker: a running CPublisherTask.
    static int startPublisher(CMasterController* controller, const std::string& folder,
                              const CReplicatePeerInfo& peer, std::unique_ptr<CPublisherTask>& out);

private:
    void _addTarget(int32_t peerId, const CWriterTarget& target, const std::string& previous);
    void _removeFiles(const std::string& folder);
    /// A peer keeps its running mark when it owes a copy or is being refreshed.
    void _removeOne(int32_t peerId, bool deleteFiles, bool keepMark = false);
    /// Changes that could not be written make the peer owe a full copy: its running mark stays
    /// when the plug-in stops, and its "resync" folder, where one can be made, holds the peer's
    /// own logs back until the copy made at the next start has been sent.
    void _owesCopy(int32_t peerId, const CWriterTarget& target);
    /// The peer's running mark, made when the peer is added and removed when it is removed
    /// with every change written. A mark left by an earlier run (a crash, a kill, a power loss,
    /// changes that could not be written) makes the peer owe a full copy before its logs.
    void _mark(int32_t peerId, const CWriterTarget& target);
    void _unmark(const CReplicatePeerInfo& peer);
    /// Remembers that the peer's folder was made (CSyncConstants::knownMark); a failure only
    /// costs the warning of a later start.
    void _know(const CReplicatePeerInfo& peer);
    void _forget(const CReplicatePeerInfo& peer);
    void _publishPeers();
    std::string _markPath(const CReplicatePeerInfo& peer) const;

    CMasterController* _controller;
    int32_t _interval = CSyncConstants::defaultInterval;
    uint32_t _maxRecords;
    uint32_t _maxBytes;
    std::map<int32_t, CWriterTarget> _targets;
    std::map<int32_t, std::unique_ptr<CPublisherTask>> _publishers;
    PublisherMaker _maker;
    /// Peers whose running mark this writer made or took over.
    std::set<int32_t> _marked;
    /// Peers that owe a full copy: their marks stay.
    std::set<int32_t> _owing;
    CWriterPeerSet _peerSet;
};

} // namespace qel
