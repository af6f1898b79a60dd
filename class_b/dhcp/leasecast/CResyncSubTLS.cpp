// class_b/dhcp/leasecast/CResyncSubTLS.cpp
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStat.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/leasecast/CDeletionDump.h"
#include "class_b/dhcp/leasecast/CGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CResyncPageWorkers.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <thread>

namespace qel {

namespace {
// Threads that read the bindings ahead: the copy's thread writes what two read.
constexpr size_t kWorkers = 2;
} // namespace

CResyncSubTLS::CResyncSubTLS(const CResyncJob& job)
    : _job(job), _initializer(std::make_unique<CPrstDHCPInitializer>()),
      _log(job.masterController(), job.resyncFolder(), job.peer()) {
    _log.setGathering(kGathering);
}

CResyncSubTLS::~CResyncSubTLS() {
    // The session belongs to the sub-task's thread, which closed it; each worker closes its
    // own.
    _dropWorkers();
    _current.reset();
    _dumps.clear();
    _initializer.reset();
}

std::deque<std::string> CResyncSubTLS::classNames() {
    // The dumped classes and the records they refer to, generic ones first (a device account's
    // access list is read from its entries).
    return {"CPrstSecuredObjectImpl",
            "CPrstDomain",
            "CPrstDomainGroup",
            "CPrstDeviceAccount",
            "CPrstUserAccount",
            "CPrstUserAccessControl",
            "CPrstDeviceAccessControl",
            "CPrstKeyValue",
            "CPrstSNMPQuery",
            "CPrstSNMPQueryGroup",
            "CPrstCapability",
            "CPrstRole",
            "CPolicyRecord",
            "CPrstOptionAttributes",
            "CPrstVendorAttributes",
            "CPrstAddressPool",
            "CPrstNetworkPool",
            "CPrstAddressBinding",
            "CPrstNetworkBinding",
            "CPrstRule",
            // A pool's relays are address records.
            "CPrstIPAddress"};
}

void CResyncSubTLS::open() {
    CIDHCPContext* context = _job.context();
    if (context == nullptr)
        QEL_THROW(CException, "CResyncSubTLS::open",
                  qel::CMessage("Cannot open the leasecast resync sub-task."),
                  qel::CMessage("The job has no context."));
    context->open();
    CMasterController* controller = _job.masterController();
    const bool shared = controller->config()->getBoolOr(
        qel::CDHCPConfigNames::familyKey(context->protocolFamily(),
                                         qel::CDHCPConfigNames::keySyncDbSharedConnections()),
        false);
    // A limit that is no number from 1 up refuses the copy rather than keeping the default.
    _maxFileRecords = controller->config()->number(qel::CDHCPConfigNames::keySyncResyncMaxRecords(),
                                                   static_cast<uint32_t>(kMaxFileRecords));
    _maxFileBytes = controller->config()->number(qel::CDHCPConfigNames::keySyncResyncMaxBytes(),
                                                 static_cast<uint32_t>(kMaxFileBytes));
    // Each file is one transaction at the peer's console: it stays within its byte cap.
    _log.setLimits(UINT64_MAX, CSyncConstants::maxBytes(controller));
    _prstContext = std::make_unique<CPrstDHCPContextView>(context);
    // Every binding names its pool and account: each name is read once a copy, so the
    // records of one pool or account name it as the first read it, as its own record did.
    _prstContext->prstContext().keepNames(true);
    _session = _initializer->init(&_prstContext->prstContext(), 2, 1, kSchemaVersion, shared,
                                  classNames());
    const size_t cores = std::thread::hardware_concurrency();
    if (cores > 1) {
        auto workers = std::make_unique<CResyncPageWorkers>(context, _prstContext->prstContext(),
                                                            shared, kWorkers);
        std::lock_guard<std::mutex> guard(_workersLock);
        _workers = std::move(workers);
    }
    try {
        _queueDumps();
        beginTransaction();
    } catch (const CException&) {
        rollbackTransaction();
        throw;
    }
}

void CResyncSubTLS::_queueDumps() {
    const int32_t server = _job.masterController()->serverIndex();
    // What the peer's console cannot take as one command is left out where it is made.
    CMasterController* controller = _job.masterController();
    const uint32_t cap = CSyncConstants::maxBytes(controller);
    auto add = [&](CIGenericObjectDump* dump) {
        dump->setRecordCap(controller, cap);
        _dumps.emplace_back(dump);
    };
    // Dumped last: a deletion comes after the objects of the copy.
    add(new CDeletionDump(_session, _job.number() == 1,
                          controller->config()->number(qel::CPrstLastChanges::keyDays(),
                                                       qel::CPrstLastChanges::defaultDays, 1,
                                                       qel::CPrstLastChanges::mostDays)));
    add(new CGenericObjectDump<CPrstRule>(_session, "rule", server));
    add(new CGenericObjectDump<CIPrstBinding, CPrstNetworkBinding>(_session, "network_binding",
                                                                   server));
    add(new CGenericObjectDump<CIPrstBinding, CPrstAddressBinding>(_session, "address_binding",
                                                                   server));
    add(new CGenericObjectDump<CPolicyRecord>(_session, "policy", server));
    add(new CGenericObjectDump<CIPrstPool, CPrstNetworkPool>(_session, "network_pool", server));
    add(new CGenericObjectDump<CIPrstPool, CPrstAddressPool>(_session, "address_pool", server));
    add(new CGenericObjectDump<CPrstVendorAttributes>(_session, "vendor_class", server));
    add(new CGenericObjectDump<CPrstOptionAttributes>(_session, "option", server));
    if (_job.number() != 1)
        return;
    // The generic records are the same for both families: the first job takes them.
    using namespace qel;
    add(new CGenericObjectDump<CPrstAccount, CPrstDeviceAccount>(_session, "account", server));
    add(new CGenericObjectDump<CPrstAccount, CPrstUserAccount>(_session, "user_account", server));
    add(new CGenericObjectDump<CPrstKeyValue>(_session, "keyvalue", server));
    add(new CGenericObjectDump<CPrstSNMPQuery>(_session, "snmp_query", server));
    add(new CGenericObjectDump<CPrstSNMPQueryGroup>(_session, "snmp_query_group", server));
    add(new CGenericObjectDump<CPrstDomain>(_session, "domain", server));
    add(new CGenericObjectDump<CPrstRole>(_session, "user_role", server));
    add(new CGenericObjectDump<CPrstDomainGroup>(_session, "domain_group", server));
}

std::vector<std::string> CResyncSubTLS::pendingClasses() const {
    std::vector<std::string> names;
    if (_current)
        names.push_back(_current->recordClass());
    for (auto it = _dumps.rbegin(); it != _dumps.rend(); ++it)
        names.push_back((*it)->recordClass());
    return names;
}

bool CResyncSubTLS::step() {
    for (;;) {
        if (_current) {
            if (_current->dumpNext(_log)) {
                _log.flush();
                _closeFullFile();
                return true;
            }
            _current.reset();
            continue;
        }
        if (_dumps.empty()) {
            _log.close();
            return false;
        }
        _current = std::move(_dumps.back());
        _dumps.pop_back();
        _current->useWorkers(_workers.get());
        // The class before is closed and numbered (an empty file is removed): a file per class.
        _log.reopen();
        if (_current->dumpFirst(_job.context()->protocolFamily(), _log)) {
            _log.flush();
            _closeFullFile();
            return true;
        }
        _current.reset();
    }
}

void CResyncSubTLS::_closeFullFile() {
    if (_log.records() + CIGenericObjectDump::kBatchSize > _maxFileRecords ||
        _log.bytes() >= _maxFileBytes)
        _log.reopen();
}

void CResyncSubTLS::abandon() {
    if (_workers)
        _workers->stop();
    rollbackTransaction();
    _current.reset();
    _dumps.clear();
    // A copy that starts again starts from nothing: the peer gets one whole copy, and a copy
    // that keeps failing does not fill the folder.
    try {
        _log.discardWritten();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(_job.masterController());
    }
}

void CResyncSubTLS::close() {
    if (_closed)
        return;
    _closed = true;
    if (_workers)
        _workers->stop();
    try {
        commitTransaction();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(_job.masterController());
        rollbackTransaction();
    }
    _current.reset();
    while (!_dumps.empty())
        _dumps.pop_back();
    _session = nullptr;
    // A session half made by a failed open is closed too.
    if (_initializer && _initializer->session() != nullptr) {
        try {
            _initializer->close();
        } catch (const CException&) {
            CLeasecastLog::reportCaught(_job.masterController());
        }
    }
    _initializer.reset();
    _dropWorkers();
    _prstContext.reset();
    _job.releaseContext();
}

void CResyncSubTLS::interrupt() {
    std::lock_guard<std::mutex> guard(_workersLock);
    if (_workers)
        _workers->interrupt();
}

void CResyncSubTLS::_dropWorkers() {
    std::unique_ptr<CResyncPageWorkers> workers;
    {
        std::lock_guard<std::mutex> guard(_workersLock);
        workers = std::move(_workers);
    }
    workers.reset();
}

void CResyncSubTLS::beginTransaction() {
    if (_session == nullptr || _inTransaction)
        return;
    (*_session)[qel::CPrstDomain::domainsTable()]->beforeTableWork(kReadOnlyAccess, false);
    _inTransaction = true;
}

void CResyncSubTLS::commitTransaction() {
    if (!_inTransaction)
        return;
    _inTransaction = false;
    (*_session)[qel::CPrstDomain::domainsTable()]->afterTableWork();
}

void CResyncSubTLS::rollbackTransaction() {
    if (!_inTransaction)
        return;
    _inTransaction = false;
    try {
        (*_session)[qel::CPrstDomain::domainsTable()]->afterTableFailure();
    } catch (const CException&) {
        CLeasecastLog::reportCaught(_job.masterController());
    }
}

} // namespace qel
