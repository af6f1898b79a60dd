// host/console/CConsoleReply.cpp
#include "host/console/CConsoleReply.h"

#include "class_a/standard/CQuotedText.h"

namespace qel::host {

CConsoleReply CConsoleReply::acknowledge() {
    CConsoleReply reply;
    reply.records.emplace_back();
    reply.records.back().set("code", "ack");
    return reply;
}

CConsoleReply CConsoleReply::refuse(const std::string& message) {
    CConsoleReply reply;
    reply.records.emplace_back();
    reply.records.back().set("code", "nak");
    // A refusal may quote what was sent: no password goes back in it, wherever it stood.
    reply.records.back().set("message", CQuotedText::maskedMessage(message));
    return reply;
}

CConsoleReply CConsoleReply::stale(const std::string& message) {
    CConsoleReply reply = acknowledge();
    reply.records.back().set("message", message);
    return reply;
}

CConsoleReply CConsoleReply::dropConnection() {
    CConsoleReply reply;
    reply.drop = true;
    return reply;
}

} // namespace qel::host
