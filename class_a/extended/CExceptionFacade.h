// class_a/extended/CExceptionFacade.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CIExceptionFacade.h"

#include <cstdint>
#include <list>
#include <string>

namespace qel {

class CMasterController;

/// A thread's stack of reported exceptions, innermost (first reported) first; it hands them to
/// the host's logger in one piece. Used by one thread at a time; takes no lock.
class CExceptionFacade : public qel::CIExceptionFacade {
public:
    using Stack = std::list<qel::CGeneralPtr<qel::CException>>;

    /// More stacked exceptions than this empty the stack into the logger.
    static constexpr uint32_t MaxStacked = 25;

    explicit CExceptionFacade(CMasterController* controller);
    /// Copies share the stacked exceptions.
    CExceptionFacade(const CExceptionFacade& other);
    CExceptionFacade& operator=(const CExceptionFacade& other);
    ~CExceptionFacade() override;

    void push(qel::CGeneralPtr<qel::CException> exception) override;
    virtual void clear();
    /// The outermost exception's severity.
    virtual int severity();
    /// Every stacked exception's full text, innermost first, joined by " / ".
    virtual std::string texts(const std::string& locale);
    /// The innermost message with the outermost reason; "<No data>" when empty.
    virtual std::string text(const std::string& locale);
    /// Hands the stack to the logger, then clears it.
    virtual void flush();
    virtual uint32_t count();
    virtual qel::CException& inner();
    virtual qel::CException& outer();
    virtual const Stack& stack() const;
    virtual Stack& stack();

private:
    const qel::CMessageStore* _store() const;

    CMasterController* _controller;
    Stack _stack;
};

} // namespace qel
