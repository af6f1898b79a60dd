// host/CQelConsoleClient.cpp
#include "host/CQelConsoleClient.h"

#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

namespace qel::host {

CQelConsoleClient::CQelConsoleClient(std::string password, std::string user, std::ostream& out)
    : CRConsoleClient("QEL DHCP", 0, 0, kQueryTimeout, kCommandTimeout),
      _password(std::move(password)), _user(std::move(user)), _out(out) {}

CQelConsoleClient::~CQelConsoleClient() {
    qel_text::wipe(_password);
}

bool CQelConsoleClient::password(std::string& out) {
    out = _password;
    return true;
}

bool CQelConsoleClient::userName(std::string& out) {
    out = _user;
    return true;
}

void CQelConsoleClient::onGreeting(const std::string& text) {
    _refusal.clear();
    const CStringMap record(text);
    if (record.getOr("code", "") == "nak")
        _refusal = record.getOr("message", "The console refused the session.");
}

void CQelConsoleClient::onData(const char*, int32_t) {}

void CQelConsoleClient::onRecord(const std::string& record) {
    _out << oneLine(record) << '\n' << std::flush;
}

std::string CQelConsoleClient::oneLine(const std::string& record) {
    std::string line;
    for (const char c : record) {
        if (c == '\r')
            continue;
        line += c == '\n' ? '\t' : c;
    }
    while (!line.empty() && line.back() == '\t')
        line.pop_back();
    return line;
}

} // namespace qel::host
