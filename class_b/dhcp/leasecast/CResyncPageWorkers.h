// class_b/dhcp/leasecast/CResyncPageWorkers.h
#pragma once
#include "class_a/standard/CProtocolFamily.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qel {

class CIDHCPContext;
class CIGenericObjectDump;

class CPrstContext;

/// Threads that read a copy's batches ahead, each on a session and read-only transaction of
/// its own, while the copy's thread writes them in key order. The copy's thread finds where
/// each run of kRunBatches batches ends (one statement on its own session) and hands the runs
/// out; a worker reads its run's keys batch by batch as the copy's own dump reads them, so the
/// records, their order and the batches are those of the dump alone. A few runs are read
/// ahead at most, each holding a run's batches unread at most (a run grows when rows are added
/// to its range while it is read, as the last, open-ended one does on a busy server). A
/// batch's failure reaches the copy's thread after the batches before it.
/// The copy's thread calls every public operation but interrupt; the threads start at the first
/// begin.
class CResyncPageWorkers {
public:
    /// Batches in a run, and runs read ahead for each thread.
    static constexpr int32_t kRunBatches = 20;
    static constexpr size_t kRunsAhead = 2;

    /// The sessions are made as the copy's own: on the job's context (open, not owned),
    /// keeping names in one store with the copy's context. Runs of `runBatches` batches.
    CResyncPageWorkers(CIDHCPContext* context, qel::CPrstContext& names, bool sharedConnections,
                       size_t threads, int32_t runBatches = kRunBatches);
    ~CResyncPageWorkers();
    CResyncPageWorkers(const CResyncPageWorkers&) = delete;
    CResyncPageWorkers& operator=(const CResyncPageWorkers&) = delete;

    /// Starts reading the dump's objects after the key; false, with nothing started, when
    /// fewer than a run follow or no thread can be started (the dump goes on alone). A thread
    /// that cannot make its session fails the call.
    bool begin(CIGenericObjectDump& dump, const CProtocolFamily& family, int32_t after);
    /// The next batch in key order: its records and last key; false when none is left.
    bool next(std::vector<std::string>& records, int32_t& lastKey);
    /// Ends the threads (each ends its transaction and closes its session); what was read
    /// ahead is dropped. Done by the destructor too.
    void stop();
    /// From any thread: the workers end their runs, and a wait of the copy's thread for them
    /// ends at once (next throws, begin gives false), so that a stop of the copy need not wait
    /// for a batch the workers are still reading. stop() still ends the threads.
    void interrupt();

    /// Threads started and running.
    size_t running() const;

private:
    struct Batch {
        std::vector<std::string> records;
        int32_t lastKey = -1;
    };
    /// The keys from first to last; done when read to its end or failed.
    struct Run {
        CIGenericObjectDump* source = nullptr;
        /// The begin that planned it: a worker makes its own dump of each.
        uint64_t generation = 0;
        CProtocolFamily family{4};
        int32_t first = 0;
        int32_t last = 0;
        bool taken = false;
        bool done = false;
        std::deque<Batch> batches;
        std::exception_ptr failure;
    };

    /// Starts the threads once, each making its session; false when the system has no
    /// threads to give.
    bool _start();
    void _work();
    /// Hands out runs until enough are ahead or the last one is out.
    void _planRuns();
    /// Hands out the run from the key after the last run's to `last`.
    void _addRun(int32_t last);

    CIDHCPContext* _context;
    qel::CPrstContext& _names;
    bool _shared;
    size_t _threads;
    int32_t _runBatches;
    int32_t _runRows;

    mutable std::mutex _lock;
    std::condition_variable _toWorkers;
    std::condition_variable _toCopy;
    std::deque<std::shared_ptr<Run>> _runs;
    std::vector<std::thread> _pool;
    size_t _ready = 0;
    size_t _running = 0;
    std::exception_ptr _setUpFailure;
    bool _stopping = false;
    uint64_t _generation = 0;

    // The copy's thread's own: where the next run starts.
    CIGenericObjectDump* _dump = nullptr;
    CProtocolFamily _family{4};
    int32_t _after = -1;
    bool _planned = true;
};

} // namespace qel
