// class_b/dhcp/tallyhook/CCounterBlockCommand.cpp
#include "class_b/dhcp/tallyhook/CCounterBlockCommand.h"

#include "class_a/ace_ext/CCaughtException.h"

namespace qel {

CCounterBlockCommand::CCounterBlockCommand(const std::string& name, CMasterController* controller,
                                           CTallyhookTask::Threads* threads,
                                           const CTallyhookTask::BlockPtr& block)
    : CAsyncCommand(name, ""), _controller(controller), _threads(threads), _block(block) {}

CCounterBlockCommand::~CCounterBlockCommand() = default;

void CCounterBlockCommand::execute(int32_t) {
    try {
        _apply(*_threads->get(), _block);
    } catch (...) {
        CCaughtException::report(_controller, QEL_SITE, typeName<decltype(this)>(),
                                 "CCounterBlockCommand::execute", "counters", this);
    }
}

} // namespace qel
