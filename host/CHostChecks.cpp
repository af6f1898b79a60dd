// host/CHostChecks.cpp
#include "host/CHostChecks.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

namespace qel::host {

// Runs checks one by one against a shared problem count, and either stops at the first problem or
// logs it and goes on.
CHostChecks::CHostChecks(CMasterController& controller, bool every)
    : _controller(controller), _every(every) {}

bool CHostChecks::run(const std::function<void()>& check) {
    // Checks may nest further runs or call problem, so a rise over this count shows trouble even
    // when nothing is thrown.
    const size_t before = _problems;
    try {
        check();
    } catch (const Refused&) {
        // An inner run has already refused, so the exception passes through without being logged
        // or counted again.
        throw;
    } catch (const CException& e) {
        if (!_every)
            throw;
        // A setting that several checks read is named once.
        if (!_named.insert(CMessage(e.message()).text()).second)
            return false;
        // Reached once per main text: a repeat has returned false above, leaving the count as it
        // was.
        ++_problems;
        CControllerReport::reportCaught(&_controller);
        return false;
    } catch (...) {
        if (!_every)
            throw;
        ++_problems;
        CControllerReport::reportCaught(&_controller, [this](const char* what) {
            CControllerReport::log(&_controller, CException::Error,
                                   CMessage("%1") << (what != nullptr ? what : "Unknown failure."));
        });
        return false;
    }
    if (_problems == before)
        return true;
    if (!_every)
        throw Refused();
    return false;
}

void CHostChecks::problem(const CMessage& message) {
    ++_problems;
    CControllerReport::log(&_controller, CException::Error, message);
}

} // namespace qel::host
