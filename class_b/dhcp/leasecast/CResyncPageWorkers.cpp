// class_b/dhcp/leasecast/CResyncPageWorkers.cpp
#include "class_b/dhcp/leasecast/CResyncPageWorkers.h"

#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/leasecast/CIGenericObjectDump.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

namespace qel {

namespace {

// Reads a class on several threads and still hands its batches back in key order. begin() cuts the
// keys into runs, closed key ranges of which the last ends at kLastKey, and each worker takes the
// first free run and reads it on a session of its own. next() empties the front run before it goes
// to the following one, whichever worker finishes first. _lock guards the runs, _toWorkers wakes
// the workers and _toCopy the copying thread. Once stopped, the object starts no further class.
constexpr int32_t kLastKey = std::numeric_limits<int32_t>::max();

} // namespace

// At least one batch makes a run: a runBatches of 0 counts as 1, and _runRows is then kBatchSize.
CResyncPageWorkers::CResyncPageWorkers(CIDHCPContext* context, qel::CPrstContext& names,
                                       bool sharedConnections, size_t threads, int32_t runBatches)
    : _context(context), _names(names), _shared(sharedConnections), _threads(threads),
      _runBatches(std::max(runBatches, 1)),
      _runRows(_runBatches * CIGenericObjectDump::kBatchSize) {}

CResyncPageWorkers::~CResyncPageWorkers() {
    stop();
}

size_t CResyncPageWorkers::running() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _running;
}

// False means the class is not read here and the caller has to copy it by itself. That happens
// without threads, after a stop, for a start key that is negative or already the last, and when
// keyAfterRows() finds no end for a first run.
bool CResyncPageWorkers::begin(CIGenericObjectDump& dump, const CProtocolFamily& family,
                               int32_t after) {
    if (_threads == 0 || after < 0 || after == kLastKey)
        return false;
    {
        // Runs a class before left (it failed) are dropped; one a worker is reading is waited
        // for, since the worker reads it through that class's dump.
        std::unique_lock<std::mutex> guard(_lock);
        if (_stopping)
            return false;
        std::erase_if(_runs, [](const std::shared_ptr<Run>& run) { return !run->taken; });
        _toCopy.wait(guard, [&] {
            return _stopping ||
                   std::all_of(_runs.begin(), _runs.end(),
                               [](const std::shared_ptr<Run>& run) { return run->done; });
        });
        if (_stopping)
            return false;
        _runs.clear();
    }
    int32_t key = 0;
    // The end of the first run is sought before the threads start, so a class too small for a run
    // does not start the pool.
    if (!dump.keyAfterRows(after, _runRows, key) || !_start())
        return false;
    _dump = &dump;
    _family = family;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Tells the workers that the dump they copied for the class before no longer fits.
        ++_generation;
    }
    _after = after;
    _addRun(key);
    _planRuns();
    return true;
}

// With _after at 100 and last at 250 the run covers 101 to 250, and the next begins at 251. The
// addition cannot overflow, because planning ends once a run reaches kLastKey. _after and _planned
// need no lock, as only the thread calling begin() and next() uses them.
void CResyncPageWorkers::_addRun(int32_t last) {
    auto run = std::make_shared<Run>();
    run->source = _dump;
    run->family = _family;
    run->first = _after + 1;
    run->last = last;
    {
        std::lock_guard<std::mutex> guard(_lock);
        run->generation = _generation;
        _runs.push_back(std::move(run));
    }
    // Every worker: one may be waiting for room in its run rather than for a run.
    _toWorkers.notify_all();
    _after = last;
    _planned = last == kLastKey;
}

bool CResyncPageWorkers::_start() {
    if (!_pool.empty())
        return true;
    try {
        for (size_t i = 0; i < _threads; ++i)
            _pool.emplace_back([this] { _work(); });
    } catch (const std::system_error&) {
        // No more threads for this process: the copy goes on alone.
        stop();
        // stop() leaves _stopping set, so later calls of begin() return false too.
        return false;
    }
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> guard(_lock);
        // Waits for the whole pool, failed workers included, so that every set-up failure is known
        // before the first run is queued.
        _toCopy.wait(guard, [&] { return _stopping || _ready == _pool.size(); });
        if (_stopping && _ready < _pool.size())
            return false;
        failure = _setUpFailure;
    }
    if (failure) {
        stop();
        std::rethrow_exception(failure);
    }
    return true;
}

// Stops at _threads * kRunsAhead queued runs, so that planning keeps only a bounded distance ahead
// of the copy.
void CResyncPageWorkers::_planRuns() {
    while (!_planned) {
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (_runs.size() >= _threads * kRunsAhead)
                return;
        }
        int32_t key = 0;
        // When too few rows remain for a full run, the last one is left open up to kLastKey and so
        // takes in rows added behind the others.
        _addRun(_dump->keyAfterRows(_after, _runRows, key) ? key : kLastKey);
    }
}

// Returns false once every run is used up. Runs are planned again on each pass, since taking one
// off the queue makes room for another.
bool CResyncPageWorkers::next(std::vector<std::string>& records, int32_t& lastKey) {
    for (;;) {
        _planRuns();
        std::unique_lock<std::mutex> guard(_lock);
        if (_runs.empty())
            return false;
        // A reference of its own keeps the run alive after pop_front(), when its failure is still
        // looked at.
        const std::shared_ptr<Run> run = _runs.front();
        _toCopy.wait(guard, [&] { return _stopping || !run->batches.empty() || run->done; });
        if (_stopping)
            QEL_THROW(CException, "CResyncPageWorkers::next",
                      CMessage("Cannot read the copy's next batch."),
                      CMessage("The copy was stopped."));
        // Batches read before a failure are still handed out; the failure is thrown when the copy
        // reaches that point in the key order.
        if (!run->batches.empty()) {
            Batch& batch = run->batches.front();
            records = std::move(batch.records);
            lastKey = batch.lastKey;
            run->batches.pop_front();
            guard.unlock();
            // A worker may wait for room in this run.
            _toWorkers.notify_all();
            return true;
        }
        _runs.pop_front();
        if (run->failure)
            std::rethrow_exception(run->failure);
    }
}

// Joins without holding _lock, which the workers need to see _stopping. It does not wake _toCopy,
// so another thread that wants to end a waiting next() uses interrupt().
void CResyncPageWorkers::stop() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
    }
    _toWorkers.notify_all();
    for (std::thread& thread : _pool)
        thread.join();
    _pool.clear();
    std::lock_guard<std::mutex> guard(_lock);
    _runs.clear();
    _running = 0;
}

// Only sets the flag and wakes both sides, without waiting for the threads; stop() or the
// destructor still has to join them.
void CResyncPageWorkers::interrupt() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
    }
    _toWorkers.notify_all();
    _toCopy.notify_all();
}

// One worker's life: it opens a session with a read-only transaction, reports itself ready, reads
// runs until stopped, and takes everything down on the same thread.
void CResyncPageWorkers::_work() {
    CMasterController* controller = _context->masterController();
    std::unique_ptr<CPrstDHCPContextView> view;
    CPrstDHCPInitializer initializer;
    qel::CPrstDBSession* session = nullptr;
    bool inTransaction = false;
    std::exception_ptr failure;
    try {
        view = std::make_unique<CPrstDHCPContextView>(_context);
        view->prstContext().shareNames(_names);
        session = initializer.init(&view->prstContext(), 2, 1, CResyncSubTLS::kSchemaVersion,
                                   _shared, CResyncSubTLS::classNames());
        (*session)[qel::CPrstDomain::domainsTable()]->beforeTableWork(
            CResyncSubTLS::kReadOnlyAccess, false);
        inTransaction = true;
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Counted after a failure too, or _start() would wait for this worker forever.
        ++_ready;
        if (failure && !_setUpFailure)
            _setUpFailure = failure;
        if (!failure)
            ++_running;
    }
    _toCopy.notify_all();

    std::unique_ptr<CIGenericObjectDump> dump;
    uint64_t generation = 0;
    while (!failure) {
        std::shared_ptr<Run> run;
        {
            std::unique_lock<std::mutex> guard(_lock);
            _toWorkers.wait(guard, [&] {
                if (_stopping)
                    return true;
                for (const auto& each : _runs)
                    if (!each->taken)
                        return true;
                return false;
            });
            if (_stopping)
                break;
            // The first free run has the lowest keys and is needed soonest. It is marked taken
            // under the same lock, so no two workers get it.
            for (const auto& each : _runs)
                if (!each->taken) {
                    run = each;
                    break;
                }
            run->taken = true;
        }
        try {
            // The dump copy is bound to this session and kept for all runs of one class. The
            // source is still there to copy from, as begin() waits for taken runs before it turns
            // to another class.
            if (dump == nullptr || generation != run->generation) {
                dump = run->source->copyFor(session);
                generation = run->generation;
            }
            if (dump == nullptr)
                QEL_THROW(CException, "CResyncPageWorkers::_work",
                          CMessage("Cannot dump class '%1' by runs of keys.")
                              << run->source->recordClass(),
                          CMessage("The class is dumped on one thread only."));
            // For a run from 101 to 250, a batch ending at key 180 makes the next read start at
            // 181, and one ending at 250 ends the run. A read that finds nothing ends it as well.
            for (int32_t first = run->first;;) {
                Batch batch;
                const bool read =
                    dump->dumpRange(run->family, first, run->last, batch.records, batch.lastKey);
                bool end = !read;
                {
                    std::unique_lock<std::mutex> guard(_lock);
                    if (read) {
                        first = batch.lastKey;
                        run->batches.push_back(std::move(batch));
                        end = first >= run->last;
                        _toCopy.notify_all();
                    }
                    // A run that grows while it is read (rows added to its range, the last
                    // run's open end) holds a run's batches unread at most.
                    if (!end)
                        _toWorkers.wait(guard, [&] {
                            return _stopping || run->batches.size() < size_t(_runBatches);
                        });
                    end = end || _stopping;
                    run->done = end;
                }
                if (end) {
                    _toCopy.notify_all();
                    break;
                }
                // Cannot overflow, since first is below run->last whenever the loop gets here.
                ++first;
            }
        } catch (...) {
            {
                // The failure stays with its run for next() to throw, and the worker goes on to
                // other runs.
                std::lock_guard<std::mutex> guard(_lock);
                run->failure = std::current_exception();
                run->done = true;
            }
            _toCopy.notify_all();
        }
    }

    // The session and what was made on it end on this thread.
    dump.reset();
    if (inTransaction) {
        try {
            (*session)[qel::CPrstDomain::domainsTable()]->afterTableWork();
        } catch (...) {
            // Nothing may leave the thread's function, as an exception there would end the
            // process.
            CLeasecastLog::reportCaught(controller);
        }
    }
    // Set-up may have failed after the session was opened, so the initializer is asked whether
    // there is one to close.
    try {
        if (initializer.session() != nullptr)
            initializer.close();
    } catch (...) {
        CLeasecastLog::reportCaught(controller);
    }
    // The initializer goes before the context view it was made on.
}

} // namespace qel
