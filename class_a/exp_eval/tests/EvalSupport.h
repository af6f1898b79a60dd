// class_a/exp_eval/tests/EvalSupport.h
#pragma once
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/CMultiVariant.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CVariant.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <list>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace qel::test {

/// "type:text" of a value, e.g. "uinteger:7" or "string:a1".
inline std::string describe(const CVariant& value) {
    return value.type().string() + ":" + value.string();
}

/// All values of a text (last top-level expression first).
inline CMultiVariant evaluateAll(CExpEval& evaluator, const std::string& text) {
    CMultiVariant results;
    evaluator.execute(results, evaluator.compile(text));
    return results;
}

/// The value of the first top-level expression, described; "error: message (reason)" when
/// parsing or evaluation fails.
inline std::string evaluate(CExpEval& evaluator, const std::string& text) {
    try {
        CVariant value;
        evaluator.execute(value, evaluator.compile(text));
        return describe(value);
    } catch (CException& e) {
        return "error: " + e.text();
    }
}

/// The postfix tokens in postfix order, separated by blanks; negation is written "neg".
inline std::string postfixText(const std::list<CToken>& postfix) {
    std::string text;
    for (auto it = postfix.rbegin(); it != postfix.rend(); ++it) {
        if (!text.empty())
            text += ' ';
        if (it->isOperator() && it->getOperator().code() == COperator::Negate)
            text += "neg";
        else
            text += it->toString();
    }
    return text;
}

inline std::string postfixOf(CExpEval& evaluator, const std::string& text) {
    std::list<CToken> postfix;
    evaluator.parse(text, postfix);
    return postfixText(postfix);
}

/// A string value holding the text exactly.
inline CVariant text(const std::string& value) {
    return CVariant(CVariantType(CVariantType::STRING), value);
}

/// Calls a built-in function directly with the arguments in the order of writing; returns
/// every value it appended.
inline CMultiVariant call(CExpEval::BuiltinFunction function, CExpEval& evaluator,
                          std::initializer_list<CVariant> arguments) {
    CMultiVariant stack;
    for (auto it = arguments.end(); it != arguments.begin();)
        stack.push_back(*--it);
    CMultiVariant results;
    function(evaluator, results, stack);
    return results;
}

/// Runs fn on a thread of its own whose stack has the size given; what fn throws is thrown
/// again on the caller's thread.
inline void onStackOf(size_t bytes, const std::function<void()>& fn) {
    struct Job {
        const std::function<void()>* fn;
        std::exception_ptr failure;
    } job{&fn, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* j = static_cast<Job*>(argument);
            try {
                (*j->fn)();
            } catch (...) {
                j->failure = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        throw std::runtime_error("pthread_create failed");
    pthread_join(thread, nullptr);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

/// The piece written the given number of times.
inline std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct ValueCase {
    const char* text;
    const char* value; // describe() of the value, or "error: message (reason)"
};

} // namespace qel::test
