// class_b/dhcp/leasecast/CReceiverTLS.cpp
#include "class_b/dhcp/leasecast/CReceiverTLS.h"

#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStat.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"
#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CPrstObjectFinder.h"
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"
#include "class_b/dhcp/leasecast/CReceiverSubscriber.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/leasecast/CResyncTask.h"
#include "class_b/dhcp/leasecast/CSessionPeerSource.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"

namespace qel {

namespace {
// The application's database schema version.
constexpr int32_t kSchemaVersion = 30;
} // namespace

// Clones the context it is given, so the caller keeps its own, and close() or else the destructor
// closes the clone. The subscriber comes last because it takes the controller from that clone.
CReceiverTLS::CReceiverTLS(qel::CICommandQueueTask* task, CIDHCPContext* context,
                           CWriterTask* writer, std::shared_ptr<CIReplicatePeerSource> peers,
                           std::shared_ptr<CIReplicatedObjectFinder> finder, CResyncTask* resync)
    : _task(task), _context(context->clone()), _writer(writer), _resync(resync),
      _peers(std::move(peers)), _finder(std::move(finder)) {
    _subscriber = std::make_unique<CReceiverSubscriber>(_context->masterController(), _task, this);
}

CReceiverTLS::~CReceiverTLS() {
    // The session belongs to the receiver's thread, which closed it.
    _initializer.reset();
    // close() sets _contextClosed, so this covers a state that was built but never closed.
    // Everything is caught, since an exception must not leave a destructor.
    if (_context && !_contextClosed) {
        try {
            _context->close();
        } catch (...) {
            CLeasecastLog::reportCaught(masterController());
        }
    }
    _subscriber.reset();
}

CMasterController* CReceiverTLS::masterController() const {
    return _context->masterController();
}

CProtocolFamily CReceiverTLS::family() const {
    return _context->protocolFamily();
}

// Without a writer there is no peer set to ask, and the answer is true so that no change is
// skipped. Otherwise the peer set decides, and a refusal logs each target that origins() names
// before false is returned.
bool CReceiverTLS::anyPeerTakes(const std::string& recordClass, int32_t server) const {
    if (_writer == nullptr || _writer->peerSet().anyTakes(recordClass, server))
        return true;
    // As the writer says it of a record it leaves out for its origin.
    for (const std::string& target : _writer->peerSet().origins(recordClass, server))
        CWriterPeerSet::logOrigin(masterController(), recordClass, target, server);
    return false;
}

// With no notifier, as before open(), nothing divides the work between the families, so this
// receiver writes the shared classes itself.
bool CReceiverTLS::writesSharedClasses() const {
    return _notifier == nullptr || _notifier->writesSharedClasses(family());
}

// Gives 17 names without bindings and 21 with them; the four binding and lease classes come last.
std::vector<std::string> CReceiverTLS::eventClasses(bool withBindings) {
    std::vector<std::string> classes = {"config",
                                        "replicate_peer",
                                        "peer_index",
                                        "snmp_query",
                                        "snmp_query_group",
                                        "user_role",
                                        "account",
                                        "user_account",
                                        "domain",
                                        "domain_group",
                                        "keyvalue",
                                        "address_pool",
                                        "network_pool",
                                        "policy",
                                        "option",
                                        "vendor_class",
                                        "rule"};
    if (withBindings)
        for (const char* c :
             {"address_binding", "network_binding", "address_lease", "network_lease"})
            classes.push_back(c);
    return classes;
}

// Called on the receiver's thread by CReceiverTask::_open(). The finder and the peer source must
// stand before the subscription, because the events it brings need them. The peers are read after
// subscribing, so that a peer changed during the read can still arrive as an event.
void CReceiverTLS::open(qel::CIReplicationNotifier* notifier) {
    _notifier = notifier;
    _maxBytes = CSyncConstants::maxBytes(masterController());
    // A finder given from outside means no session of this thread's own: _session stays null, and
    // keepDeletion() and the three transaction methods then do nothing.
    if (!_finder) {
        CMasterController* controller = masterController();
        const bool shared = controller->config()->getBoolOr(
            qel::CDHCPConfigNames::familyKey(family(),
                                             qel::CDHCPConfigNames::keySyncDbSharedConnections()),
            false);
        // The initializer works on this view's context, so the view has to outlive it; the order
        // of the members in the class sees to that on destruction.
        _prstContext = std::make_unique<CPrstDHCPContextView>(_context.get());
        _initializer = std::make_unique<CPrstDHCPInitializer>();
        // Exactly the classes read here: the full default list names classes not kept yet.
        const auto names = CPrstObjectFinder::classNames();
        qel::CPrstDBSession* session =
            _initializer->init(&_prstContext->prstContext(), 2, 1, kSchemaVersion, shared,
                               CPrstDHCPInitializer::ClassNames(names.begin(), names.end()));
        _finder = std::make_shared<CPrstObjectFinder>(session);
        _session = session;
        // A peer source given to the constructor is kept; only without one are the peers read
        // through this session.
        if (!_peers)
            _peers = std::make_shared<CSessionPeerSource>(controller, session);
    }
    if (CISystemBusFactory* provider = _context->busProvider())
        _bus = provider->bus();
    // Without a bus nothing can be received, so this failure leaves open(), unlike a failure to
    // read the peers further down.
    if (_bus.get() == nullptr)
        QEL_THROW(CException, "CReceiverTLS::open", qel::CMessage("Cannot open the receiver."),
                  qel::CMessage("The context has no system bus."));
    _bus->subscribe(_subscriber.get(), "");
    CMasterController* controller = masterController();
    // With a failover address manager plug-in present, the binding and lease classes are not asked
    // of the bus.
    const bool failover =
        controller != nullptr && !controller->findPlugins("CIDHCPFailoverAddrMgrFactory").empty();
    for (const std::string& c : eventClasses(!failover))
        _bus->addEventClass(c);
    try {
        addPeers(-1);
    } catch (const CException&) {
        CLeasecastLog::reportCaught(controller);
    }
}

// Releases the session, the subscription and the context, each in its own try, so that a
// CException from one does not keep the next from being released. Each part is cleared or flagged
// when done, so a second call does nothing.
void CReceiverTLS::close() {
    if (_initializer) {
        // Must run while _session is still set, because the rollback reaches the database through
        // it.
        rollbackTransaction();
        _session = nullptr;
        try {
            // The finder was made on the session, so it is let go before the session closes.
            _finder.reset();
            _initializer->close();
        } catch (const CException&) {
            CLeasecastLog::reportCaught(masterController());
        }
        _initializer.reset();
    }
    if (_bus.get() != nullptr) {
        try {
            _bus->unsubscribe();
        } catch (const CException&) {
            CLeasecastLog::reportCaught(masterController());
        }
        _bus = CISystemBusFactory::BusPtr();
    }
    if (!_contextClosed) {
        // Set before the attempt, so that a close that throws is not tried again by the
        // destructor.
        _contextClosed = true;
        try {
            _context->close();
        } catch (const CException&) {
            CLeasecastLog::reportCaught(masterController());
        }
    }
}

// The subscriber chooses the way by event class: peer events come back to replicatePeer() or
// refreshPeerIndex() of this object, and the others except "config" go to its processor.
void CReceiverTLS::onEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    _subscriber->onEvent(event);
}

// An add, delete or modify changes this receiver's own writer first; an event of another type
// changes nothing here but is still relayed when forward is set.
void CReceiverTLS::replicatePeer(qel::CGeneralPtr<qel::CAppEvent> event, bool forward) {
    try {
        const int32_t peerId = CReceiverProcessor::instanceNumber(event->instance());
        const std::string& type = event->type();
        if (type == qel::CAppEvent::eventAdd())
            addPeers(peerId);
        else if (type == qel::CAppEvent::eventDel())
            removePeer(peerId);
        else if (type == qel::CAppEvent::eventModify())
            refreshPeers(peerId);
        // The subscriber passes forward as true for what the bus brings. An event relayed from the
        // other family must come with false, or the two receivers would pass it back and forth
        // without end.
        if (forward && _notifier != nullptr)
            _notifier->notify(event, family());
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
}

// A peerId of -1 takes every peer, another value only the peer with that record id. The list is
// copied in a transaction that ends before the writer and the re-sync task are called, so no
// database work stays open meanwhile.
void CReceiverTLS::addPeers(int32_t peerId) {
    if (!_peers)
        return;
    beginTransaction();
    // Every peer is read: the source pages to the end.
    const std::vector<CReplicatePeerInfo> peers = _peers->replicatePeers();
    endTransaction();
    for (const CReplicatePeerInfo& peer : peers) {
        if (peerId != -1 && peer.oid() != peerId)
            continue;
        // A new enabled peer, or one that owes a copy (the writer makes the "resync" folder
        // of a peer that an earlier run left marked), gets a full copy first.
        const std::string folder = CResyncJob::peerFolderOf(masterController(), peer);
        // Looked up before addPeer(), which may create the folder; afterwards a new peer could not
        // be told from a known one.
        const bool known = qel::CStat::isDirectory(folder);
        // A peer the writer refuses (its folder taken) keeps neither this one's copy nor the
        // next peers out.
        try {
            _writer->addPeer(peer.oid(), peer);
        } catch (const CException&) {
            CLeasecastLog::reportCaught(masterController());
            continue;
        }
        // A peer without a folder is due if it is enabled. A peer with a folder is due only if its
        // "resync" folder exists, whether it is enabled or not.
        const bool due =
            known ? qel::CStat::isDirectory(CSyncConstants::resyncFolder(folder)) : peer.enabled();
        if (!due || _resync == nullptr)
            continue;
        // A copy that cannot be asked for keeps neither this peer nor the next ones out.
        try {
            _resync->addResync(_context.get(), peer.oid(), peer);
        } catch (const CException&) {
            CLeasecastLog::reportCaught(masterController());
        }
    }
}

// Passes the new descriptions to the writer, for one peer or with -1 for all. A peer that is no
// longer in the list is left as it is, since removal is up to removePeer().
void CReceiverTLS::refreshPeers(int32_t peerId) {
    if (!_peers)
        return;
    bool seen = false;
    beginTransaction();
    const std::vector<CReplicatePeerInfo> peers = _peers->replicatePeers();
    endTransaction();
    for (const CReplicatePeerInfo& peer : peers) {
        if (peerId == -1 || peer.oid() == peerId) {
            seen = true;
            _writer->refreshPeer(peer.oid(), peer);
        }
    }
    // A peer the writer did not know yet (it was not readable before) is added now.
    if (seen)
        addPeers(peerId);
}

// The copy is called off first, while the writer still has the peer.
void CReceiverTLS::removePeer(int32_t peerId) {
    if (_resync != nullptr)
        _resync->removeResync(peerId);
    _writer->removePeer(peerId);
}

// An event that does not yield a CPeerIndexEvent is ignored.
void CReceiverTLS::refreshPeerIndex(qel::CGeneralPtr<qel::CAppEvent> event) {
    const CPeerIndexEvent* index = CPeerIndexEvent::fromEvent(event);
    if (index == nullptr)
        return;
    _writer->refreshPeerIndex(index->sourceObject(), index->address(), index->newIndex());
}

// A full writer queue means this change is lost to the peers, so the writer is told of missed
// changes before the exception goes on to the caller.
void CReceiverTLS::recordEvent(int32_t serverIndex, const std::string& className,
                               const std::string& record) {
    try {
        _writer->recordEvent(family(), serverIndex, className, record);
    } catch (const qel::CExQueueFull&) {
        _writer->missedChanges();
        throw;
    }
}

// Begins a transaction if none is open and leaves it open. The caller has to end it, as the
// subscriber does after the processor returns.
void CReceiverTLS::keepDeletion(const std::string& recordClass, int family,
                                const std::string& query, const qel::CTimeT& time, int32_t server) {
    if (_session == nullptr)
        return;
    beginTransaction();
    qel::CPrstLastChanges(_session).keepDeletion({recordClass, family, query, time, server, true});
}

// Calls do not nest: a second begin joins the open transaction, and the first endTransaction()
// ends it for both. The flag is set only after the begin succeeded, so a failed begin leaves
// nothing to end.
void CReceiverTLS::beginTransaction() {
    if (_session == nullptr || _inTransaction)
        return;
    (*_session)[qel::CPrstKeyValue::keyValuesTable()]->beforeTableWork(0, false);
    _inTransaction = true;
}

void CReceiverTLS::endTransaction() {
    if (!_inTransaction)
        return;
    // Cleared before the database call, so that even if that throws, the next beginTransaction()
    // starts a new transaction.
    _inTransaction = false;
    // What the transaction did to pools counts for their readers once it ended.
    const qel::CPrstPoolChanges::SettleAtEnd settle;
    (*_session)[qel::CPrstKeyValue::keyValuesTable()]->afterTableWork();
}

// Called while another failure is handled or the state is closing, so its own CException is
// reported and not thrown on.
void CReceiverTLS::rollbackTransaction() {
    if (!_inTransaction)
        return;
    _inTransaction = false;
    try {
        (*_session)[qel::CPrstKeyValue::keyValuesTable()]->afterTableFailure();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
}

} // namespace qel
