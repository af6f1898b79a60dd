// class_b/dhcp/leasecast/CLeasecastFactory.cpp
#include "class_b/dhcp/leasecast/CLeasecastFactory.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTask.h"
#include "class_b/dhcp/leasecast/CResyncTask.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"

#include <list>
#include <vector>

namespace qel {

namespace {
const qel::CPluginIdentity kIdentity{"Leasecast",
                                     "CILeasecastFactory,CIDHCPAutonomousObjectFactory,CPlugin",
                                     "CIDatabaseInit,CISystemBusFactory", 0};
} // namespace

CLeasecastFactory::CLeasecastFactory() : CPluginBase(kIdentity) {}

CLeasecastFactory::~CLeasecastFactory() {
    _receivers.stopAll();
    if (_writer) {
        _writer->stop();
        _writer.reset();
    }
    if (_resync) {
        _resync->stop();
        _resync.reset();
    }
}

std::string CLeasecastFactory::_syncFolder() {
    return CSyncConstants::syncFolder(controller()->storagePath());
}

int CLeasecastFactory::initialize() {
    const std::string path = _syncFolder();
    if (qel::CStat::isDirectory(path))
        return 0;
    // Made before (its peers' folders are known) and gone now: each of them gets a full copy.
    std::list<qel::CDirEnt> known;
    try {
        const std::string folder = CSyncConstants::knownFolder(controller()->storagePath());
        if (qel::CStat::isDirectory(folder))
            qel::CStat::findFiles(folder, "*", known, 0);
    } catch (const CException&) {
        CLeasecastLog::reportCaught(controller());
    }
    if (!known.empty())
        CLeasecastLog::log(controller(), CException::Warning,
                           CMessage("The replication log folder '%1' is missing: every "
                                    "replication peer whose log folder it held gets a full "
                                    "copy.")
                               << path);
    // A check of the host's configuration makes nothing: the first start makes the folder.
    if (controller()->checkOnly() && !qel::CStat::exists(path))
        return 0;
    const int error = CSyncConstants::makeFolder(path);
    if (error == 0)
        return 0;
    CLeasecastLog::log(
        controller(), CException::Error,
        CMessage("The %1 plugin failed to create sync directroy '%2'.") << name() << path, error);
    return 1;
}

void CLeasecastFactory::_cleanResyncFolders() {
    const std::string sync = _syncFolder();
    std::list<qel::CDirEnt> entries;
    try {
        qel::CStat::findFiles(sync, "*", entries, 1);
    } catch (const CException&) {
        CLeasecastLog::reportCaught(controller());
        return;
    }
    for (const qel::CDirEnt& entry : entries) {
        const std::string folder = sync + "/" + entry.name();
        const std::string resync = CSyncConstants::resyncFolder(folder);
        // An unfinished copy starts again from nothing. The empty folder stays, so that the peer
        // gets the copy and its own logs, which hold the deletes made meanwhile, after it.
        try {
            if (CSyncConstants::isLink(folder) || !qel::CStat::isDirectory(resync))
                continue;
            qel::CStat::rmFiles(resync, CSyncConstants::closedFilePattern());
            const std::string working = resync + "/" + CSyncConstants::workingFileName();
            if (qel::CStat::exists(working))
                qel::CStat::rm(working);
        } catch (const CException&) {
            CLeasecastLog::reportCaught(controller());
        }
    }
}

void CLeasecastFactory::_beginChange(std::unique_lock<std::mutex>& lock) {
    _changed.wait(lock, [this] { return !_changing; });
    _changing = true;
}

void CLeasecastFactory::_endChange(std::unique_lock<std::mutex>& lock) {
    if (!lock.owns_lock())
        lock.lock();
    _changing = false;
    _startingFamily = 0;
    _heldForStart.clear();
    lock.unlock();
    _changed.notify_all();
}

void CLeasecastFactory::baseInstance(CIDHCPContext* context) {
    std::unique_lock<std::mutex> lock(_mutex);
    _beginChange(lock);
    const int32_t family = context->protocolFamily().value();
    auto* slot = _receivers.slot(family);
    if (slot != nullptr && slot->task) {
        ++slot->count;
        _endChange(lock);
        return;
    }
    std::shared_ptr<CWriterTask> writer = _writer;
    std::shared_ptr<CResyncTask> resync = _resync;
    const std::shared_ptr<CIReplicatePeerSource> peers = _peerSource;
    const std::shared_ptr<CIReplicatedObjectFinder> finder = _finder;
    if (slot != nullptr)
        _startingFamily = family;
    lock.unlock();
    // The tasks start with the mutex let go; the start or release of another context waits.
    std::shared_ptr<CReceiverTask> receiver;
    try {
        if (!writer) {
            _cleanResyncFolders();
            auto started = std::make_shared<CWriterTask>(controller());
            if (started->run() != 0)
                QEL_THROW(CException, "CLeasecastFactory::baseInstance",
                          CMessage("Cannot create a leasecast instance."),
                          CMessage("Failed to start the writer task."));
            writer = std::move(started);
            lock.lock();
            _writer = writer;
            lock.unlock();
        }
        if (!resync) {
            resync = _createResync();
            lock.lock();
            _resync = resync;
            lock.unlock();
        }
        if (slot == nullptr)
            QEL_THROW(CException, "CLeasecastFactory::baseInstance",
                      CMessage("Cannot create a leasecast instance."),
                      CMessage("Unknown protocol family."));
        receiver = std::make_shared<CReceiverTask>(context, this, writer.get(), peers, finder,
                                                   resync.get());
        // A receiver that does not start takes no count, so that the writer can still stop.
        if (receiver->run() != 0)
            receiver.reset();
    } catch (...) {
        _endChange(lock);
        throw;
    }
    std::vector<qel::CGeneralPtr<qel::CAppEvent>> held;
    lock.lock();
    if (receiver) {
        slot->task = receiver;
        slot->count = 1;
        held.swap(_heldForStart);
    }
    _endChange(lock);
    for (const auto& event : held) {
        try {
            receiver->forward(event);
        } catch (const CException&) {
            CLeasecastLog::reportCaught(controller());
        }
    }
}

void CLeasecastFactory::release(CIDHCPContext* context) {
    std::shared_ptr<CReceiverTask> finished;
    std::shared_ptr<CWriterTask> writer;
    std::shared_ptr<CResyncTask> resync;
    std::unique_lock<std::mutex> lock(_mutex);
    _beginChange(lock);
    auto* slot = _receivers.slot(context->protocolFamily().value());
    if (slot == nullptr) {
        _endChange(lock);
        QEL_THROW(CException, "CLeasecastFactory::release",
                  CMessage("Cannot shutdown a leasecast instance."),
                  CMessage("Unknown protocol family."));
    }
    if (slot->task && --slot->count <= 0) {
        slot->count = 0;
        finished = std::move(slot->task);
    }
    if (_receivers.unheld()) {
        writer = std::move(_writer);
        resync = std::move(_resync);
    }
    lock.unlock();
    // Stopped with the mutex let go: a receiver's thread may be waiting for it in notify. A
    // receiver's thread that outlived its stop still sends to the writer: it is joined before
    // the writer goes.
    try {
        if (finished) {
            finished->stop();
            finished.reset();
        }
        if (writer)
            writer->stop();
        if (resync)
            resync->stop();
    } catch (...) {
        _endChange(lock);
        throw;
    }
    _endChange(lock);
}

void CLeasecastFactory::notify(qel::CGeneralPtr<qel::CAppEvent> event, CProtocolFamily family) {
    std::vector<std::shared_ptr<CReceiverTask>> targets;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        targets = _receivers.others(family.value());
        // The receiver being started forwards it once it runs.
        if (_startingFamily != 0 && _startingFamily != family.value())
            _heldForStart.push_back(event);
    }
    for (const auto& task : targets)
        task->forward(event);
}

bool CLeasecastFactory::writesSharedClasses(CProtocolFamily family) const {
    if (family == 4)
        return true;
    // While a DHCPv4 receiver starts, the answer waits for its start: one that fails to start
    // leaves the changes to DHCPv6.
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _startingFamily != 4; });
    return !_receivers.task(4);
}

std::shared_ptr<CResyncTask> CLeasecastFactory::_createResync() {
    auto resync = std::make_shared<CResyncTask>(controller());
    if (resync->run() != 0)
        QEL_THROW(CException, "CLeasecastFactory::_createResync",
                  CMessage("Cannot create a leasecast instance."),
                  CMessage("Failed to start the re-sync task."));
    return resync;
}

void CLeasecastFactory::setReplicatePeerSource(std::shared_ptr<CIReplicatePeerSource> source) {
    std::lock_guard<std::mutex> guard(_mutex);
    _peerSource = std::move(source);
}

void CLeasecastFactory::setObjectFinder(std::shared_ptr<CIReplicatedObjectFinder> finder) {
    std::lock_guard<std::mutex> guard(_mutex);
    _finder = std::move(finder);
}

} // namespace qel
