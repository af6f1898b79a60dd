// fuzz/records_read.cpp
// Reads arbitrary bytes as a records file, the form a replication peer's changes take when an
// operator applies them: the input's first two bytes choose the most bytes a record may hold
// (1 to 65536), the rest is the file. Each record the reader hands on must be what the reader
// promises: within that limit, its lines trimmed, not empty and no comment, each ended by a line
// feed, and its first line after the one the record before began on. A record that begins with
// "refuse" is refused, as the applier refuses one, and nothing after it may be handed on.
// Refusals are CExceptions naming the record's line; anything else (a crash, a sanitizer report,
// another exception, a record out of its promise) is a finding. The file is in a folder of the
// run's own under the working directory.
#include "class_a/standard/CException.h"
#include "fuzz/scratch_files.h"
#include "host/CHostRecordsReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class Reader : public qel::host::CHostRecordsReader {
public:
    explicit Reader(size_t most) : _most(most) {}
    size_t maxRecordBytes() const override { return _most; }

    void read(const std::string& path) { _read(path); }

protected:
    void _processRecord(const std::string& record, uint32_t) override {
        if (_refused || record.empty() || record.size() > _most || record.back() != '\n' ||
            recordLine() <= _lastLine)
            __builtin_trap();
        _lastLine = recordLine();
        size_t start = 0;
        while (start < record.size()) {
            const size_t end = record.find('\n', start);
            const std::string line = record.substr(start, end - start);
            // Blanks and tabs go from both ends, carriage returns from the end only (a line
            // that begins with one keeps it, for the applier to refuse).
            const auto blank = [](char c) { return c == ' ' || c == '\t'; };
            if (line.empty() || blank(line.front()) || blank(line.back()) || line.back() == '\r' ||
                line.front() == '#')
                __builtin_trap();
            start = end + 1;
        }
        if (record.rfind("refuse", 0) == 0) {
            _refused = true;
            _refuse(recordLine(), "Refused.");
        }
    }
    std::string _longRecordReason() const override { return "Too long."; }

private:
    size_t _most;
    uint32_t _lastLine = 0;
    bool _refused = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t most = (size_t{data[0]} << 8 | data[1]) + 1;
    const std::string path = fuzz::scratchFolder() + "/records";
    fuzz::writeFile(path, reinterpret_cast<const char*>(data) + 2, size - 2);
    Reader reader(most);
    try {
        reader.read(path);
    } catch (qel::CException& e) {
        if (e.text().find("Cannot apply the record at line ") == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
