// host/tests/CRecordingLogger.cpp
#include "host/tests/CRecordingLogger.h"

namespace qel::host {

void CRecordingLogger::open() {
    std::lock_guard<std::mutex> guard(_lock);
    ++_opened;
}

void CRecordingLogger::close() {}

void CRecordingLogger::logExceptions(const ExceptionList& exceptions) {
    std::lock_guard<std::mutex> guard(_lock);
    for (const auto& e : exceptions)
        if (CException* exception = e.get())
            _entries.push_back({exception->severity(), exception->module(), exception->text(),
                                exception->errorCode(), true});
}

void CRecordingLogger::log(int level, const CMessage& message, int code) {
    CMessage copy(message);
    const std::string text = copy.text();
    std::lock_guard<std::mutex> guard(_lock);
    _entries.push_back({level, copy.module(), text, code, false});
}

std::vector<CRecordingLogger::Entry> CRecordingLogger::entries() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _entries;
}

std::vector<std::string> CRecordingLogger::lines(const std::string& module) const {
    std::lock_guard<std::mutex> guard(_lock);
    std::vector<std::string> out;
    for (const auto& e : _entries)
        if (e.module == module)
            out.push_back("(" + CException::severityNames(static_cast<uint32_t>(e.level)) + ") " +
                          e.text);
    return out;
}

int CRecordingLogger::opened() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _opened;
}

void CRecordingLogger::clear() {
    std::lock_guard<std::mutex> guard(_lock);
    _entries.clear();
}

} // namespace qel::host
