// class_a/ace_ext/tests/support/TaskTestSupport.h
#pragma once
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CExtAsyncResult.h"
#include "class_a/standard/CGeneralPtr.h"

#include <ace/Select_Reactor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

/// Bound for waits that only guard against a hang; no result depends on it.
inline constexpr std::chrono::seconds kHangGuard{60};

/// The reactors a task is tested with: ACE's select reactor and the framework's own.
using TaskReactors = ::testing::Types<ACE_Select_Reactor, CSTReactor>;

/// Keeps every message and every exception handed to it, from any thread, and lets a test wait
/// until enough have come.
class WaitingLogger : public CILogger {
public:
    struct Entry {
        int level;
        std::string module;
        std::string method;
        std::string text;
        int code;
        bool fromException;
    };

    void open() override {}
    void close() override {}
    void logExceptions(const ExceptionList& exceptions) override {
        std::lock_guard<std::mutex> guard(_lock);
        for (const auto& e : exceptions)
            _entries.push_back({e.get()->severity(), e.get()->module(), e.get()->method(),
                                e.get()->text(), e.get()->errorCode(), true});
        _changed.notify_all();
    }
    void log(int level, const CMessage& message, int code) override {
        CMessage copy(message);
        std::lock_guard<std::mutex> guard(_lock);
        _entries.push_back({level, copy.module(), "", copy.text(), code, false});
        _changed.notify_all();
    }
    bool debugChecks() override { return false; }
    std::string text() override { return "waiting"; }

    /// True once at least count entries have come (false after the hang guard).
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, kHangGuard, [&] { return _entries.size() >= count; });
    }
    std::vector<Entry> entries() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _entries;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : entries())
            out.push_back(e.text);
        return out;
    }

private:
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::vector<Entry> _entries;
};

/// A controller with an empty configuration and a waiting logger.
class TaskController : public CMasterController {
public:
    TaskController()
        : _config("1.0", "test", std::string()), _configPtr(&_config), _names(&_configNames),
          _loggerPointer(&log) {}

    ConfigPtr config() override { return _configPtr; }
    CILogger* logger() override { return _loggerPointer; }
    CILogger*& loggerRef() override { return _loggerPointer; }
    CExpEval* expressionContext() override { return nullptr; }
    void beforeConfigRead() override {}
    ConfigNamesPtr configNames() override { return _names; }

    WaitingLogger log;

private:
    CConfig _config;
    ConfigPtr _configPtr;
    CConfigNames _configNames;
    ConfigNamesPtr _names;
    CILogger* _loggerPointer;
};

/// A command whose steps are given as functions.
class FunctionCommand : public CAsyncCommand {
public:
    using Step = std::function<void(int32_t)>;

    explicit FunctionCommand(Step execute, std::function<void()> complete = {},
                             const std::string& name = "cmd-test-function", bool immediate = false)
        : CAsyncCommand(name, ""), _execute(std::move(execute)), _complete(std::move(complete)),
          _immediate(immediate) {}

    bool isImmediate() const override { return _immediate; }
    void execute(int32_t threadIndex) override {
        if (_execute)
            _execute(threadIndex);
    }
    void complete() override {
        if (_complete)
            _complete();
    }

private:
    Step _execute;
    std::function<void()> _complete;
    bool _immediate;
};

/// A command with a result, as the system's synchronous commands are built: it runs the
/// function and stores what it returns, or hands the CException it threw to the result.
class ResultCommand : public CAsyncCommand {
public:
    ResultCommand(const CExtAsyncResult<int64_t>& result, std::function<int64_t(int32_t)> work,
                  const std::string& name = "cmd-test-result")
        : CAsyncCommand(name, ""), _result(result, name), _work(std::move(work)) {}

    void execute(int32_t threadIndex) override {
        try {
            **_result = _work(threadIndex);
            _result.setSucceeded(true);
        } catch (const CException& e) {
            _result.takeException(e);
        }
    }
    void complete() override { _result.signal(); }
    void completeDropped() override { _result.signalDropped(); }

private:
    CExtAsyncResult<int64_t> _result;
    std::function<int64_t(int32_t)> _work;
};

inline CException testFailure(const std::string& text) {
    try {
        QEL_THROW_STATIC(CException, "test::failure", CMessage(text), CMessage("Test reason."));
    } catch (const CException& e) {
        return e;
    }
}

} // namespace qel::test
