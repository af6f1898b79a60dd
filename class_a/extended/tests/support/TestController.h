// class_a/extended/tests/support/TestController.h
#pragma once
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_a/extended/CConfig.h"
#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {

/// One call of the logger: a message, or one exception of a logExceptions batch.
struct LogEntry {
    int level;
    std::string module;
    std::string text;
    int code;
    int batch; // 0 for log calls, else the number of the logExceptions call (from 1)
};

/// Keeps every call, in order, with the formatted texts; safe to call from several threads.
class RecordingLogger : public CILogger {
public:
    void open() override { ++opened; }
    void close() override { ++closed; }
    void logExceptions(const ExceptionList& exceptions) override {
        std::lock_guard<std::mutex> guard(_lock);
        ++batches;
        batchSizes.push_back(exceptions.size());
        for (const auto& e : exceptions)
            entries.push_back({e.get()->severity(), e.get()->module(), e.get()->text(),
                               e.get()->errorCode(), batches});
    }
    void log(int level, const CMessage& message, int code) override {
        std::lock_guard<std::mutex> guard(_lock);
        CMessage copy(message);
        entries.push_back({level, copy.module(), copy.text(), code, 0});
    }
    bool debugChecks() override { return false; }
    std::string text() override {
        ++textCalls;
        return "recording";
    }

    /// A copy of the entries so far, taken under the lock: safe while a task thread logs.
    std::vector<LogEntry> snapshot() const {
        std::lock_guard<std::mutex> guard(_lock);
        return entries;
    }

    /// "(severity) text" of every entry of the module, in order.
    std::vector<std::string> lines(const std::string& module) const {
        std::vector<std::string> out;
        for (const auto& e : snapshot())
            if (e.module == module)
                out.push_back("(" + CException::severityNames(static_cast<uint32_t>(e.level)) +
                              ") " + e.text);
        return out;
    }

    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    std::atomic<int> batches{0};
    std::atomic<int> textCalls{0};
    std::vector<size_t> batchSizes;
    std::vector<LogEntry> entries;

private:
    mutable std::mutex _lock;
};

/// A controller with a configuration file of its own, a recording logger and a program file
/// name that a test may set. The framework calls it from other threads than the test's (a full
/// copy's page workers each read the configuration as they open their sessions), so its
/// counters are atomic.
class TestController : public CMasterController {
public:
    explicit TestController(const std::string& configFile = std::string())
        : _config("1.2.3", "build 7", configFile), _configPtr(&_config), _names(&_configNames),
          _loggerPointer(&recorder) {}

    ConfigPtr config() override { return _configPtr; }
    CILogger* logger() override { return _loggerPointer; }
    CILogger*& loggerRef() override { return _loggerPointer; }
    CExpEval* expressionContext() override { return nullptr; }
    void beforeConfigRead() override { ++beforeReads; }
    ConfigNamesPtr configNames() override { return _names; }

    CConfig& settings() { return _config; }

    RecordingLogger recorder;
    std::atomic<int> beforeReads{0};
    std::string programFile; // empty: the real one

protected:
    std::string moduleFileName() override {
        return programFile.empty() ? CMasterController::moduleFileName() : programFile;
    }

private:
    CConfig _config;
    ConfigPtr _configPtr;
    CConfigNames _configNames;
    ConfigNamesPtr _names;
    CILogger* _loggerPointer;
};

/// A fresh folder, removed with everything in it at the end.
class TempFolder : public ::qel::test::TemporaryFolder {
public:
    TempFolder() : TemporaryFolder("qel-extended") {}
    std::string file(const std::string& name) const { return path(name); }
};

} // namespace qel::test
