// host/console/CReplicatedRecord.h
#pragma once
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

/// One replicated record's text read into its class and fields: "sync_<class>", then its
/// "key=value" lines. The "_event_" keys give the operation, origin and time of the change,
/// "query" and the "query." and "q." keys name the object, "oid" and "_overwrite" are dropped
/// and every other key is one of the object's fields.
class CReplicatedRecord {
public:
    /// Throws a CException naming the class when a key or value holds a carriage return or a
    /// NUL byte, an event key or "query" comes twice, the origin or query kind is no number,
    /// the event time no time, or the operation is none of "add", "modify" and "del".
    static CReplicatedRecord parse(const std::string& text);

    /// What follows "sync_" on the first line.
    const std::string& recordClass() const { return _recordClass; }
    /// The class as a refusal of the record quotes it.
    std::string quotedClass() const;
    const std::string& operation() const { return _operation; }
    /// The server the change was made on; none when the record names no origin.
    const std::optional<int32_t>& server() const { return _server; }
    /// When the change was made at its origin; none when the record does not say.
    const std::optional<CTimeT>& time() const { return _time; }
    int32_t queryKind() const { return _queryKind; }
    const CStringMap& query() const { return _query; }
    const CStringMap& object() const { return _object; }
    /// Hands the query's and the fields' pairs over, leaving this record's empty.
    void takeMaps(CStringMap& query, CStringMap& object);

private:
    CReplicatedRecord() = default;

    std::string _recordClass;
    std::string _operation;
    std::optional<int32_t> _server;
    std::optional<CTimeT> _time;
    int32_t _queryKind = 0;
    CStringMap _query{false};
    CStringMap _object{false};
};

} // namespace qel::host
