// class_a/oodb_persistence/CPrstCommitWork.cpp
#include "class_a/oodb_persistence/CPrstCommitWork.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace qel {

namespace {

struct Step {
    const void* owner;
    std::function<void()> undo;
};

struct Works {
    int32_t depth = 0;
    std::vector<Step> steps;
};

Works& works() {
    thread_local Works here;
    return here;
}

void undoAll() {
    std::vector<Step> steps;
    steps.swap(works().steps);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        try {
            it->undo();
        } catch (...) {
            // Undoing restores memory only; the database has rolled back already.
        }
    }
}

} // namespace

CPrstCommitWork::CPrstCommitWork(CPrstDBSession* session, const std::string& table)
    : _session(session), _table(table) {
    if (_session == nullptr || !_session->hasFacade())
        return;
    _session->facade()->beforeTableWork(_table, 0, false);
    _open = true;
    ++works().depth;
}

CPrstCommitWork::~CPrstCommitWork() {
    if (!_open)
        return;
    _open = false;
    try {
        _session->facade()->afterTableFailure(_table);
    } catch (...) {
        // A rollback that fails leaves nothing written either.
    }
    _leave(true);
}

void CPrstCommitWork::done() {
    if (!_open)
        return;
    _open = false;
    try {
        _session->facade()->signalTable(_table, 2);
    } catch (...) {
        _leave(true);
        throw;
    }
    _leave(false);
}

void CPrstCommitWork::_leave(bool failed) {
    Works& here = works();
    if (--here.depth > 0)
        return;
    if (failed)
        undoAll();
    // Steps hold rows whose release may end objects, which forget their steps meanwhile.
    std::vector<Step> done;
    done.swap(here.steps);
}

void CPrstCommitWork::note(const void* owner, std::function<void()> undo) {
    if (works().depth > 0)
        works().steps.push_back({owner, std::move(undo)});
}

void CPrstCommitWork::forget(const void* owner) {
    auto& steps = works().steps;
    if (steps.empty())
        return;
    const auto gone = std::stable_partition(
        steps.begin(), steps.end(), [owner](const Step& step) { return step.owner != owner; });
    if (gone == steps.end())
        return;
    // Released after the list is whole again: a step's end may end objects that forget theirs.
    std::vector<Step> dropped(std::make_move_iterator(gone), std::make_move_iterator(steps.end()));
    steps.erase(gone, steps.end());
}

bool CPrstCommitWork::isOpen() {
    return works().depth > 0;
}

} // namespace qel
