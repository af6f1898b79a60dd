// host/CQelConsoleScript.cpp
#include "host/CQelConsoleScript.h"

#include "host/CQelConsoleClient.h"

namespace qel::host {

CQelConsoleScript::CQelConsoleScript(CQelConsoleClient& client) : _client(client) {}

CQelConsoleScript::~CQelConsoleScript() = default;

int CQelConsoleScript::run(std::istream& in) {
    _status = Acknowledged;
    _sent = 0;
    std::string record;
    while (_status == Acknowledged && in.good()) {
        readRecord(in, record);
        if (!record.empty())
            _processRecord(record, 0);
    }
    return _status;
}

void CQelConsoleScript::_processRecord(const std::string& record, uint32_t) {
    ++_sent;
    switch (_client.sendCommand(record)) {
    case CRConsoleClient::Success:
    case CRConsoleClient::AcknowledgedWithMessage:
        break;
    case CRConsoleClient::Refused:
        _status = Refused;
        break;
    default:
        _status = Failed;
        break;
    }
}

} // namespace qel::host
