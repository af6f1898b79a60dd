// class_a/extended/CExceptionFacade.cpp
#include "class_a/extended/CExceptionFacade.h"

#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"

namespace qel {


CExceptionFacade::CExceptionFacade(CMasterController* controller) : _controller(controller) {}

CExceptionFacade::CExceptionFacade(const CExceptionFacade& other)
    : qel::CIExceptionFacade(other), _controller(other._controller), _stack(other._stack) {}

CExceptionFacade& CExceptionFacade::operator=(const CExceptionFacade& other) {
    if (&other != this) {
        _controller = other._controller;
        _stack = other._stack;
    }
    return *this;
}

CExceptionFacade::~CExceptionFacade() {
    clear();
}

void CExceptionFacade::push(qel::CGeneralPtr<CException> exception) {
    _stack.push_back(exception);
    if (_stack.size() <= MaxStacked)
        return;
    qel::CILogger* logger = _controller != nullptr ? _controller->logger() : nullptr;
    if (logger != nullptr) {
        CMessage message("The exception stack is exhausted. The next %1 message(s) are from the "
                         "exception stack.",
                         "extended");
        message << static_cast<uint32_t>(_stack.size());
        logger->log(CException::Error, message, 0);
    }
    flush();
}

void CExceptionFacade::clear() {
    _stack.clear();
}

int CExceptionFacade::severity() {
    if (_stack.empty())
        QEL_THROW(CException, "CExceptionFacade::severity",
                  CMessage("Cannot compute exception severity."),
                  CMessage("Exception stack is empty."));
    return _stack.back().get()->severity();
}

std::string CExceptionFacade::texts(const std::string& locale) {
    std::string result;
    for (auto& e : _stack) {
        if (!result.empty())
            result += " / ";
        result += e.get()->text(_store(), locale);
    }
    return result;
}

std::string CExceptionFacade::text(const std::string& locale) {
    if (_stack.empty())
        return "<No data>";
    CException copy(*_stack.front().get());
    copy.setReason(_stack.back().get()->reason());
    return copy.text(_store(), locale);
}

void CExceptionFacade::flush() {
    qel::CILogger* logger = _controller != nullptr ? _controller->logger() : nullptr;
    if (logger != nullptr && !_stack.empty())
        logger->logExceptions(_stack);
    clear();
}

uint32_t CExceptionFacade::count() {
    return static_cast<uint32_t>(_stack.size());
}

CException& CExceptionFacade::inner() {
    if (_stack.empty())
        QEL_THROW(CException, "CExceptionFacade::inner",
                  CMessage("Cannot retrieve inner exception."),
                  CMessage("Exception stack is empty."));
    return *_stack.front().get();
}

CException& CExceptionFacade::outer() {
    if (_stack.empty())
        QEL_THROW(CException, "CExceptionFacade::outer",
                  CMessage("Cannot retrieve outer exception."),
                  CMessage("Exception stack is empty."));
    return *_stack.back().get();
}

const CExceptionFacade::Stack& CExceptionFacade::stack() const {
    return _stack;
}

CExceptionFacade::Stack& CExceptionFacade::stack() {
    return _stack;
}

const qel::CMessageStore* CExceptionFacade::_store() const {
    return _controller != nullptr ? _controller->messageStore() : nullptr;
}

} // namespace qel
