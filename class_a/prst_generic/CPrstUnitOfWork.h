// class_a/prst_generic/CPrstUnitOfWork.h
#pragma once
#include <string>

namespace qel {

class CPrstDBSession;

/// One database transaction around several records' selects and commits of a session: what
/// is written between construction and done() is kept together, and a unit left without
/// done() (an exception on the way) is rolled back whole. Units nest; the outermost decides.
class CPrstUnitOfWork {
public:
    /// Starts the unit on the session's facade; the table names the work for the facade.
    CPrstUnitOfWork(CPrstDBSession* session, const std::string& table);
    CPrstUnitOfWork(const CPrstUnitOfWork&) = delete;
    CPrstUnitOfWork& operator=(const CPrstUnitOfWork&) = delete;
    /// Rolls the unit back unless done() ran.
    ~CPrstUnitOfWork();

    /// Commits the unit (the outermost one writes).
    void done();

private:
    CPrstDBSession* _session;
    std::string _table;
    bool _open = true;
};

} // namespace qel
