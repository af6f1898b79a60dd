// class_b/dhcp/leasecast/CResyncTLS.cpp
#include "class_b/dhcp/leasecast/CResyncTLS.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CResyncSubTask.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace qel {

// An empty maker falls back to startSubTask, so _maker can be called without a check.
CResyncTLS::CResyncTLS(CMasterController* controller, SubTaskMaker maker)
    : _controller(controller), _maker(maker ? std::move(maker) : SubTaskMaker(startSubTask)) {}

CResyncTLS::~CResyncTLS() {
    stopSubTask();
}

// Sets `out` only when run gives 0. Otherwise the task is destroyed on return, and its destructor
// closes the state, which releases the job's context.
int CResyncTLS::startSubTask(const CResyncJob& job, std::unique_ptr<CResyncSubTask>& out) {
    auto task = std::make_unique<CResyncSubTask>(job);
    const int result = task->run();
    if (result == 0)
        out = std::move(task);
    return result;
}

void CResyncTLS::open() {}

int32_t CResyncTLS::outstanding(int32_t peerId) const {
    const auto found = _outstanding.find(peerId);
    return found == _outstanding.end() ? 0 : found->second;
}

// Numbers the job one above the peer's outstanding count: with none outstanding it is 1, the
// number whose copy includes the generic records, and with one outstanding it is 2. The count and
// the queue change only once the directory exists, so a failure there leaves neither touched.
void CResyncTLS::addResync(CIDHCPContext* context, int32_t peerId, const CReplicatePeerInfo& peer) {
    CResyncJob job(_controller, outstanding(peerId) + 1, context, peerId, peer);
    try {
        _createResyncDir(job);
    } catch (const CException&) {
        job.releaseContext();
        throw;
    }
    // The new job writes into the folder: it is no longer due for removal.
    _foldersToRemove.erase(job.resyncFolder());
    _outstanding[peerId] = job.number();
    _jobs.push_back(job);
    dispatch();
}

void CResyncTLS::_createResyncDir(const CResyncJob& job) {
    const std::string path = job.resyncFolder();
    // The name is checked before the path is used, so a refused one creates nothing and is
    // reported as EINVAL.
    if (!CReplicatePeerInfo::isSafeFolderName(job.peer().logdir()))
        QEL_THROW_SYSTEM(CException, "CResyncTLS::_createResyncDir",
                         CMessage("Cannot create resync directory '%1'.") << path, EINVAL);
    if (qel::CStat::isDirectory(path))
        return;
    const int error = CSyncConstants::makeFolder(path);
    if (error != 0)
        QEL_THROW_SYSTEM(CException, "CResyncTLS::_createResyncDir",
                         CMessage("Cannot create resync directory '%1'.") << path, error);
}

// Runs at most one sub-task at a time and gives true while one is running or when a job was just
// taken from the queue. Directories are handled first, so a folder that _reapSubTask marks in this
// call is tried at the next.
bool CResyncTLS::dispatch() {
    _removeResyncDirs();
    if (_reapSubTask())
        return true;
    _queueDueRetries();
    if (_jobs.empty())
        return false;
    const CResyncJob job = _jobs.front();
    // Whatever happens, the job leaves the queue: a sub-task that did not start has let its
    // context go, so a later attempt runs on the spare's.
    _jobs.pop_front();
    // The spare is made before the start, while the job still has its context: a sub-task releases
    // that context when it closes, and a retry needs one of its own.
    std::optional<CResyncJob> spare = _spareOf(job);
    try {
        _createSubTask(job);
    } catch (const CException&) {
        CResyncJob(job).releaseContext();
        _jobDone(job.peerId(), job.resyncFolder(), true, std::move(spare));
        throw;
    }
    // _running is empty here when the maker served the job itself. No retry can follow then, so
    // the spare gives its context back.
    if (_running)
        _spare = std::move(spare);
    else if (spare)
        spare->releaseContext();
    return true;
}

// An empty result means the job cannot be retried: if it fails, _jobDone goes straight to settling
// the peer's count.
std::optional<CResyncJob> CResyncTLS::_spareOf(const CResyncJob& job) {
    try {
        CResyncJob spare = job.again();
        if (spare.context() != nullptr)
            return spare;
    } catch (const std::bad_alloc&) {
    } catch (const CException&) {
        CLeasecastLog::reportCaught(_controller);
    }
    return std::nullopt;
}

// Moves due retries behind the jobs already waiting. The peer's outstanding count stays as it is,
// because a job waiting for its retry was never counted as done.
void CResyncTLS::_queueDueRetries() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = _retries.begin(); it != _retries.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        CLeasecastLog::log(_controller, CException::Info,
                           CMessage("The re-sync of replication peer '%1' starts again.")
                               << it->job.peer().target());
        _jobs.push_back(it->job);
        it = _retries.erase(it);
    }
}

void CResyncTLS::_removeResyncDirs() {
    // The loop runs over a copy because it erases from the member set, which would invalidate the
    // iterator in use.
    const std::set<std::string> folders = _foldersToRemove;
    for (const std::string& folder : folders) {
        try {
            qel::CStat::rmdir(folder);
        } catch (const CException&) {
            // Still holding files the publisher has not sent: tried again at the next tick.
            continue;
        }
        _foldersToRemove.erase(folder);
        CLeasecastLog::log(_controller, CException::Debug,
                           CMessage("Removed re-sync directory '%1'.") << folder);
    }
}

// True means that a sub-task is still at work and nothing may be started. A finished one is
// settled here and gives false, so dispatch can go on to the next job in the same call.
bool CResyncTLS::_reapSubTask() {
    if (!_running)
        return false;
    if (!_running->isFinished())
        return true;
    // These are copied out because _stopRunning destroys the sub-task that holds them.
    const int32_t peerId = _running->peerId();
    const std::string folder = _running->resyncFolder();
    const bool failed = _running->hasFailed();
    std::optional<CResyncJob> spare = std::move(_spare);
    // A moved-from optional still holds a value, so without this reset _stopRunning would release
    // the context of a job that the retry is to use.
    _spare.reset();
    _stopRunning();
    _jobDone(peerId, folder, failed, std::move(spare));
    return false;
}

// Settles a job in one of three ways: a failed one with a spare is queued again and stays
// outstanding; one that is not the peer's last only lowers the count; the last one decides whether
// the folder is kept or removed.
void CResyncTLS::_jobDone(int32_t peerId, const std::string& folder, bool failed,
                          std::optional<CResyncJob> spare) {
    if (failed && spare) {
        // Still outstanding: the folder stays and the peer's own logs wait for the retry.
        const auto found = _retryWaits.find(peerId);
        const int32_t wait = found == _retryWaits.end() ? kFirstRetrySeconds : found->second;
        // The map holds the next wait, not the current one. With kFirstRetrySeconds as W,
        // successive failures wait W, 2W, 4W and so on, with the doubled value held to
        // kLongestRetrySeconds.
        _retryWaits[peerId] = std::min(wait * 2, kLongestRetrySeconds);
        _retries.push_back({*spare, std::chrono::steady_clock::now() + std::chrono::seconds(wait)});
        CLeasecastLog::log(_controller, CException::Error,
                           CMessage("The re-sync directory '%1' is kept: the copy is incomplete "
                                    "and starts again in %2 seconds.")
                               << folder << wait);
        return;
    }
    if (spare)
        spare->releaseContext();
    // Remembered until the peer's last job ends, so a later job that succeeds does not get the
    // folder of an incomplete copy removed.
    if (failed)
        _failedPeers.insert(peerId);
    const int32_t count = outstanding(peerId);
    // With two jobs outstanding the count drops to 1 and the folder stays, as the other job still
    // writes into it.
    if (count > 1) {
        _outstanding[peerId] = count - 1;
        return;
    }
    _outstanding.erase(peerId);
    _retryWaits.erase(peerId);
    // erase gives the number of entries removed, so this both tests the mark and clears it.
    if (_failedPeers.erase(peerId) != 0) {
        // The folder stays, so that the peer's own logs wait and the next plug-in start makes
        // a full copy again.
        CLeasecastLog::log(_controller, CException::Error,
                           CMessage("The re-sync directory '%1' is kept: the copy is incomplete "
                                    "and starts again when the plug-in restarts.")
                               << folder);
        return;
    }
    _foldersToRemove.insert(folder);
}

void CResyncTLS::_createSubTask(const CResyncJob& job) {
    std::unique_ptr<CResyncSubTask> task;
    int result = -1;
    try {
        result = _maker(job, task);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into the same failure as a non-zero result, so dispatch
        // has a single exception type to handle.
        task.reset();
        result = -1;
    }
    if (result != 0)
        QEL_THROW(CException, "CResyncTLS::_createSubTask",
                  CMessage("Cannot create a leasecast resync sub-task."),
                  CMessage("Failed to start the sub-task."));
    if (task) {
        _running = std::move(task);
        return;
    }
    // Served by the maker without a sub-task: the job is done.
    CResyncJob(job).releaseContext();
    _jobDone(job.peerId(), job.resyncFolder(), false, std::nullopt);
}

// Releases the spare even when nothing is running. The peer's count is not touched: the caller
// settles it, through _jobDone or by erasing the peer's entries.
void CResyncTLS::_stopRunning() {
    if (_spare) {
        _spare->releaseContext();
        _spare.reset();
    }
    if (!_running)
        return;
    _running->stop();
    _running.reset();
}

void CResyncTLS::removeResync(int32_t peerId) {
    // Comes first because settling a finished sub-task can queue a retry for this very peer. The
    // loops below then remove it with the rest.
    _reapSubTask();
    if (_running && _running->peerId() == peerId)
        _stopRunning();
    for (auto it = _jobs.begin(); it != _jobs.end();) {
        if (it->peerId() == peerId) {
            it->releaseContext();
            it = _jobs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _retries.begin(); it != _retries.end();) {
        if (it->job.peerId() == peerId) {
            it->job.releaseContext();
            it = _retries.erase(it);
        } else {
            ++it;
        }
    }
    // None of the peer's jobs is left; the writer deletes its folders.
    _outstanding.erase(peerId);
    _failedPeers.erase(peerId);
    _retryWaits.erase(peerId);
}

// Gives back each context still held, by the running job, its spare, the queue and the retries. A
// second call finds them empty and does nothing.
void CResyncTLS::stopSubTask() {
    _stopRunning();
    for (CResyncJob& job : _jobs)
        job.releaseContext();
    _jobs.clear();
    for (Retry& retry : _retries)
        retry.job.releaseContext();
    _retries.clear();
}

} // namespace qel
