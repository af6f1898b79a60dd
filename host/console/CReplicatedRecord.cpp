// host/console/CReplicatedRecord.cpp
#include "host/console/CReplicatedRecord.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CQuotedText.h"

#include <utility>

namespace qel::host {

std::string CReplicatedRecord::quotedClass() const {
    return CQuotedText::quoted(_recordClass);
}

CReplicatedRecord CReplicatedRecord::parse(const std::string& text) {
    CReplicatedRecord record;
    const size_t end = text.find('\n');
    const size_t start = text.rfind("sync_", 0) == 0 ? 5 : 0;
    record._recordClass = text.substr(start, end == std::string::npos ? end : end - start);
    // A refusal quotes the record's class; a record whose lines end otherwise than in line
    // feeds is one long class name, passwords and all.
    const auto refuse = [&](const CMessage& reason) {
        QEL_THROW_STATIC(CException, "CReplicatedRecord::parse",
                         CMessage("Cannot apply a record of class %1.") << record.quotedClass(),
                         reason);
    };
    CStringMap keys(false);
    if (end != std::string::npos)
        keys.parse(text.substr(end + 1));
    // The keys that say one thing of the change: a second one would contradict the first.
    bool operation = false;
    bool server = false;
    bool time = false;
    bool query = false;
    for (auto pair = keys.begin(); pair != keys.end();) {
        const std::string& key = pair->first;
        const std::string& value = pair->second;
        // The query's and the object's pairs move over whole, keeping their storage.
        const auto move = [&](CStringMap& into, size_t prefix) {
            auto node = keys.extract(pair++);
            node.key().erase(0, prefix);
            static_cast<CStringMap::Base&>(into).insert(std::move(node));
        };
        // What a record's text cannot carry is not stored, so that every stored object can be
        // sent on as a record.
        for (const std::string* part : {&key, &value}) {
            const char* unwritable = part->find('\r') != std::string::npos   ? "a line break"
                                     : part->find('\0') != std::string::npos ? "a NUL byte"
                                                                              : nullptr;
            if (unwritable != nullptr)
                refuse(part == &key ? CMessage("A key holds %1.") << unwritable
                                    : CMessage("The value of %1 holds %2.")
                                          << CQuotedText::quoted(key) << unwritable);
        }
        bool* seen = key == "_event_operation" ? &operation
                     : key == "_event_server"  ? &server
                     : key == "_event_time"    ? &time
                     : key == "query"          ? &query
                                               : nullptr;
        if (seen != nullptr && std::exchange(*seen, true))
            refuse(CMessage("The key %1 comes twice.") << CQuotedText::quoted(key));
        if (key == "_event_operation") {
            record._operation = value;
        } else if (key == "_event_server") {
            record._server = keys.strictLong(key);
        } else if (key == "_event_time") {
            // The records of a log mostly share their second: the last time read is kept.
            thread_local std::string lastText;
            thread_local CTimeT lastTime(0);
            if (lastText.empty() || value != lastText) {
                CTimeT made(0);
                if (!made.parseDateUTC(value))
                    refuse(CMessage("Invalid event time %1.") << CQuotedText::quoted(value));
                lastText = value;
                lastTime = made;
            }
            record._time = lastTime;
        } else if (key == "oid" || key == "_overwrite") {
            // Object ids are this server's own: the object keeps its own here. Domains are
            // named ("domains", "domains+", "domains-") and set as the object's text sets them.
        } else if (key == "query") {
            record._queryKind = keys.strictLong(key);
        } else if (key.rfind("query.", 0) == 0) {
            move(record._query, 6);
            continue;
        } else if (key.rfind("q.", 0) == 0) {
            // A full copy's record names its object by "q." keys and always replaces what is
            // here.
            move(record._query, 2);
            continue;
        } else {
            move(record._object, 0);
            continue;
        }
        ++pair;
    }
    if (record._operation != "add" && record._operation != "modify" &&
        record._operation != "del")
        refuse(CMessage("Unknown operation %1.") << CQuotedText::quoted(record._operation));
    return record;
}

void CReplicatedRecord::takeMaps(CStringMap& query, CStringMap& object) {
    query.takePairs(_query);
    object.takePairs(_object);
}

} // namespace qel::host
