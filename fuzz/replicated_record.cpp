// fuzz/replicated_record.cpp
// Reads arbitrary bytes as the text of one replicated record ("sync_" is put before them when
// the first byte is even) into its class and fields. A refusal is a CException; anything else
// (a crash, a sanitizer report, another exception) is a finding, and so is a record read that
// breaks the reader's own rules: an operation other than "add", "modify" and "del", a class
// that runs past the first line, a key or value holding a carriage return or a NUL byte, or an
// object field under a key the reader keeps for the change or its query.
#include "class_a/standard/CException.h"
#include "host/console/CReplicatedRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool unwritable(const std::string& text) {
    return text.find('\r') != std::string::npos || text.find('\0') != std::string::npos;
}

bool reserved(const std::string& key) {
    for (const char* name : {"_event_operation", "_event_server", "_event_time", "query", "oid",
                             "_overwrite"})
        if (key == name)
            return true;
    return key.rfind("query.", 0) == 0 || key.rfind("q.", 0) == 0;
}

void check(const qel::CStringMap& fields, bool object) {
    for (const auto& [key, value] : fields)
        if (unwritable(key) || unwritable(value) || (object && reserved(key)))
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    std::string text = (data[0] & 1) == 0 ? "sync_" : "";
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const auto record = qel::host::CReplicatedRecord::parse(text);
        const std::string& operation = record.operation();
        if (operation != "add" && operation != "modify" && operation != "del")
            __builtin_trap();
        if (record.recordClass().find('\n') != std::string::npos)
            __builtin_trap();
        check(record.query(), false);
        check(record.object(), true);
    } catch (qel::CException&) {
        // A refusal.
    }
    return 0;
}
