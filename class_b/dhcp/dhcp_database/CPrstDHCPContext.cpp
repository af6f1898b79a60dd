// class_b/dhcp/dhcp_database/CPrstDHCPContext.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "platform/ThreadNumber.h"

#include <utility>

namespace qel {

// Keeps one controller and session pair per thread in a map keyed by thread number, with one mutex
// guarding every access. Setters fill the calling thread's entry, getters read it, and the exit
// hook erases it through _drop. The hook captures this and is the last member declared, so the
// lock and map exist before it does.
CPrstDHCPContext::CPrstDHCPContext(CMasterController* controller, std::string name)
    : CDHCPContext(controller, std::move(name)), qel::CPrstContext(this),
      _exitHook([this](uint32_t threadNumber) { _drop(threadNumber); }) {}

CPrstDHCPContext::~CPrstDHCPContext() = default;

// The store comes from the option factory of the family provider, so its kind follows the protocol
// family; only the name varies between callers.
COptionPtr CPrstDHCPContext::newOptionStore(const char* name) const {
    return familyProvider()->optionFactory()->createStore(name, "option ");
}

qel::CIPAddress CPrstDHCPContext::defaultAddress() const {
    return protocolFamilyObject()->defaultAddress();
}

// Looks up with find, so a thread that recorded nothing gets null and leaves no empty entry
// behind.
qel::CPrstController* CPrstDHCPContext::controller() const {
    std::lock_guard<std::mutex> guard(_lock);
    const auto it = _threads.find(qel::platform::currentThreadNumber());
    return it == _threads.end() ? nullptr : it->second.controller;
}

void CPrstDHCPContext::setController(qel::CPrstController* controller) {
    std::lock_guard<std::mutex> guard(_lock);
    // The index operator creates a missing entry with both pointers null, so the session stays
    // null until it is set too. Setting null here keeps the entry.
    _threads[qel::platform::currentThreadNumber()].controller = controller;
}

qel::CPrstDBSession* CPrstDHCPContext::session() const {
    std::lock_guard<std::mutex> guard(_lock);
    const auto it = _threads.find(qel::platform::currentThreadNumber());
    return it == _threads.end() ? nullptr : it->second.session;
}

// Changes only the session half of the calling thread's pair; controller and session may be set in
// either order.
void CPrstDHCPContext::setSession(qel::CPrstDBSession* session) {
    std::lock_guard<std::mutex> guard(_lock);
    _threads[qel::platform::currentThreadNumber()].session = session;
}

// Works through the owner that the constructor registers by passing this to the persistence base.
// A null context, or an owner of another type, gives null.
CPrstDHCPContext* CPrstDHCPContext::fromPrstContext(qel::CPrstContext* context) {
    return context == nullptr ? nullptr : dynamic_cast<CPrstDHCPContext*>(context->owner());
}

// Takes the number from the hook and locks, because other threads may be using the map. Without
// the erase, a later thread given the same number would read the old pointers. An unknown number
// does nothing, and the pointed-to objects are not deleted.
void CPrstDHCPContext::_drop(uint32_t threadNumber) {
    std::lock_guard<std::mutex> guard(_lock);
    _threads.erase(threadNumber);
}

} // namespace qel
