// class_a/exp_eval/CFunctionArguments.h
#pragma once
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <string>

namespace qel {

/// A built-in function's view of its argument stack: pops the arguments first argument first
/// and fails with the function's own message ("Failed to execute function $UCASE().").
class CFunctionArguments {
public:
    /// The name is the one the messages show; the method is the callback's name.
    CFunctionArguments(CMultiVariant& arguments, const char* name, const char* method)
        : _arguments(arguments), _message(std::string("Failed to execute function $") + name +
                                          "()."),
          _method(method) {}

    bool empty() const { return _arguments.empty(); }
    /// The next argument without taking it; the list must not be empty.
    const CVariant& next() const { return _arguments.back(); }
    /// Takes the next argument; an empty list fails with "Not enough arguments.".
    CVariant pop();
    /// Fails with "Not enough arguments." when the list is empty.
    void require() const;
    /// Fails with "Too many arguments." when arguments are left.
    void end() const;
    /// Throws the function's message with the reason.
    [[noreturn]] void fail(const CThrowSite& site, const CMessage& reason) const;

private:
    CMultiVariant& _arguments;
    std::string _message;
    const char* _method;
};

} // namespace qel
