// host/tests/CRecordingLogger.h
#pragma once
#include "class_a/extended/CILogger.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qel::host {

/// A logger that keeps every message, for tests that match exact texts. Exceptions handed over
/// in a batch are kept one by one with their own severity and module.
class CRecordingLogger : public CILogger {
public:
    struct Entry {
        int level;
        std::string module;
        std::string text;
        int code;
        bool fromException;
    };

    void open() override;
    void close() override;
    void logExceptions(const ExceptionList& exceptions) override;
    void log(int level, const CMessage& message, int code) override;
    bool debugChecks() override { return false; }
    std::string text() override { return "recording"; }

    std::vector<Entry> entries() const;
    /// "(severity) text" of each entry of the module, in order.
    std::vector<std::string> lines(const std::string& module) const;
    int opened() const;
    void clear();

private:
    mutable std::mutex _lock;
    std::vector<Entry> _entries;
    int _opened = 0;
};

} // namespace qel::host
