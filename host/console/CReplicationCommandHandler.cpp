// host/console/CReplicationCommandHandler.cpp
#include "host/console/CReplicationCommandHandler.h"

#include "host/console/CReplicationApplier.h"
#include "class_a/standard/CQuotedText.h"
#include "platform/ThreadNumber.h"

#include <iterator>

namespace qel::host {

// Routes console calls to an applier owned by the calling thread, found in `_appliers` by its
// thread number. The first `execute` on a thread makes the applier; `deadline`, `expire` and
// `closedIdle` only look it up and do nothing without one. `_lock` guards the three maps but is
// let go while an applier runs a command, expires or is destroyed, so a long command does not hold
// up other sessions. After each command `_openBy` is set from the applier's own state. The exit
// hook leads to `_drop`, which clears what the maps hold for an ended thread.
CReplicationCommandHandler::CReplicationCommandHandler(CMasterController* controller,
                                                       CISystemBusFactory* bus)
    : _controller(controller), _bus(bus), _exitHook([this](uint32_t n) { _drop(n); }) {}

// `_exitHook` is declared last and so is destroyed first, while the maps and the mutex its
// callback uses still exist.
CReplicationCommandHandler::~CReplicationCommandHandler() = default;

CConsoleReply CReplicationCommandHandler::execute(const std::string& user,
                                                  const std::string& command) {
    const uint32_t thread = platform::currentThreadNumber();
    CReplicationApplier* applier = nullptr;
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto& slot = _appliers[thread];
        if (!slot) {
            slot = std::make_unique<CReplicationApplier>(_controller, _bus);
            // `opened` may have run before this thread had an applier; the name it left is handed
            // over now.
            const auto name = _names.find(thread);
            if (name != _names.end())
                slot->setSessionName(name->second);
        }
        applier = slot.get();
        // Only a command that starts with the word matches. A user whose open transaction is on
        // this same thread passes, and the applier answers.
        if (command.rfind("begin_transaction", 0) == 0) {
            const auto open = _openBy.find(user);
            if (open != _openBy.end() && open->second != thread)
                return CConsoleReply::refuse(kBusy);
        }
    }
    // Only this thread uses or drops its applier.
    CConsoleReply reply = applier->execute(command);
    std::lock_guard<std::mutex> guard(_lock);
    // The applier is asked, not the command text, since other commands may end a transaction too.
    // With "a" open on thread 7, a command of "a" on thread 9 that leaves no transaction open
    // keeps the entry, as 7 is not 9.
    const auto open = _openBy.find(user);
    if (applier->inTransaction())
        _openBy[user] = thread;
    else if (open != _openBy.end() && open->second == thread)
        _openBy.erase(open);
    return reply;
}

CReplicationApplier* CReplicationCommandHandler::_own() const {
    std::lock_guard<std::mutex> guard(_lock);
    const auto found = _appliers.find(platform::currentThreadNumber());
    return found == _appliers.end() ? nullptr : found->second.get();
}

std::optional<std::chrono::steady_clock::time_point> CReplicationCommandHandler::deadline() {
    CReplicationApplier* applier = _own();
    return applier == nullptr ? std::nullopt : applier->deadline();
}

void CReplicationCommandHandler::expire() {
    CReplicationApplier* applier = _own();
    if (applier == nullptr)
        return;
    applier->expire();
    // A transaction that is still open keeps its entry, so its user stays refused on other
    // sessions.
    if (applier->inTransaction())
        return;
    const uint32_t thread = platform::currentThreadNumber();
    std::lock_guard<std::mutex> guard(_lock);
    // No user is given here, so the entries are searched by thread; `erase` returns the next
    // iterator, which keeps the loop valid.
    for (auto open = _openBy.begin(); open != _openBy.end();)
        open = open->second == thread ? _openBy.erase(open) : std::next(open);
}

void CReplicationCommandHandler::opened(const std::string& user, const std::string& source) {
    std::string name = "user " + CQuotedText::quoted(user) + " from " + source;
    std::lock_guard<std::mutex> guard(_lock);
    const uint32_t thread = platform::currentThreadNumber();
    const auto found = _appliers.find(thread);
    if (found != _appliers.end())
        found->second->setSessionName(name);
    // Kept even when an applier was just renamed, for one made later on this thread.
    _names[thread] = std::move(name);
}

void CReplicationCommandHandler::closedIdle(uint32_t seconds) {
    CReplicationApplier* applier = _own();
    if (applier == nullptr)
        return;
    applier->endIdle(seconds);
    const uint32_t thread = platform::currentThreadNumber();
    std::lock_guard<std::mutex> guard(_lock);
    for (auto open = _openBy.begin(); open != _openBy.end();)
        open = open->second == thread ? _openBy.erase(open) : std::next(open);
}

size_t CReplicationCommandHandler::sessions() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _appliers.size();
}

// The applier is moved out under the lock and destroyed after it, so ending its session does not
// block the others. The name goes even when the thread never ran a command.
void CReplicationCommandHandler::_drop(uint32_t threadNumber) {
    std::unique_ptr<CReplicationApplier> gone;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _names.erase(threadNumber);
        auto found = _appliers.find(threadNumber);
        if (found == _appliers.end())
            return;
        gone = std::move(found->second);
        _appliers.erase(found);
        for (auto open = _openBy.begin(); open != _openBy.end();)
            open = open->second == threadNumber ? _openBy.erase(open) : std::next(open);
    }
    // On the ending thread itself: its session closes where it was opened.
    gone.reset();
}

} // namespace qel::host
