// class_a/oodb_persistence/CPrstCommitWork.h
#pragma once
#include <functional>
#include <string>

namespace qel {

class CPrstDBSession;

/// One database transaction around a commit and every record its cascade writes: works nest
/// on a thread and the outermost one ends the transaction. A failure anywhere rolls it back
/// and, once the outermost work fails, undoes newest first what the objects noted meanwhile
/// (keys and ids taken, rows dequeued, attributes marked clean), so that the objects are as
/// before the commit. An object that goes away drops its notes first. One thread.
class CPrstCommitWork {
public:
    /// Opens the work on the session's facade (nothing for a session without one).
    CPrstCommitWork(CPrstDBSession* session, const std::string& table);
    CPrstCommitWork(const CPrstCommitWork&) = delete;
    CPrstCommitWork& operator=(const CPrstCommitWork&) = delete;
    /// Fails the work unless done() ran.
    ~CPrstCommitWork();

    /// Ends the work; the outermost one commits the transaction (and undoes the notes when
    /// that fails).
    void done();

    /// Keeps the step while a work is open on the thread; the owner names whose it is.
    static void note(const void* owner, std::function<void()> undo);
    /// Drops the owner's steps.
    static void forget(const void* owner);
    static bool isOpen();

private:
    void _leave(bool failed);

    CPrstDBSession* _session;
    std::string _table;
    bool _open = false;
};

} // namespace qel
