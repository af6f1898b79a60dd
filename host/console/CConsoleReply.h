// host/console/CConsoleReply.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <string>
#include <vector>

namespace qel::host {

/// What one console command gets back: key=value records, or a dropped connection.
class CConsoleReply {
public:
    /// code=ack
    static CConsoleReply acknowledge();
    /// code=nak and the message.
    static CConsoleReply refuse(const std::string& message);
    /// code=ack with a message: the record was not taken because it is out of date.
    static CConsoleReply stale(const std::string& message);
    /// Closes the connection without a reply.
    static CConsoleReply dropConnection();

    std::vector<CStringMap> records;
    bool drop = false;
};

} // namespace qel::host
