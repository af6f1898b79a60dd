// host/CQelConsoleScript.cpp
#include "host/CQelConsoleScript.h"

#include "host/CQelConsoleClient.h"

namespace qel::host {

CQelConsoleScript::CQelConsoleScript(CQelConsoleClient& client, std::ostream& notes)
    : _client(client), _notes(notes) {}

CQelConsoleScript::~CQelConsoleScript() = default;

int CQelConsoleScript::run(std::istream& in) {
    _status = Acknowledged;
    _sent = 0;
    _stale = 0;
    std::string record;
    while (_status == Acknowledged && in.good()) {
        readRecord(in, record);
        if (!record.empty())
            _processRecord(record, 0);
    }
    return _status == Acknowledged && _stale > 0 ? Stale : _status;
}

void CQelConsoleScript::_processRecord(const std::string& record, uint32_t) {
    ++_sent;
    switch (_client.sendCommand(record)) {
    case CRConsoleClient::Success:
        break;
    case CRConsoleClient::AcknowledgedWithMessage:
        // The console's stale answer: the record is older than what the host holds.
        ++_stale;
        _notes << "Record " << _sent << " is stale and was not applied: " << _client.message()
               << '\n';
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
