// class_a/prst_generic/CPrstUnitOfWork.h
#pragma once
#include "class_a/oodb_persistence/CPrstCommitWork.h"

#include <string>

namespace qel {

/// One database transaction around several records' selects and commits of a session: what
/// is written between construction and done() is kept together, and a unit left without
/// done() (an exception on the way) is rolled back whole, with what the objects noted in
/// memory (see CPrstCommitWork). Units nest; the outermost decides.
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
    CPrstCommitWork _work;
};

} // namespace qel
