// class_b/dhcp/leasecast/CPublisherTLS.cpp
#include "class_b/dhcp/leasecast/CPublisherTLS.h"

#include "class_a/extended/CMasterController.h"

namespace qel {

CPublisherTLS::CPublisherTLS(CMasterController* controller, const std::string& target,
                             const std::string& folder, const std::string& user,
                             const std::string& password, bool enabled)
    : _controller(controller),
      _client(std::make_unique<CLeasecastClient>(controller, target, enabled)), _peerFolder(folder),
      _currentFolder(folder), _processor(this) {
    _client->setUserName(user);
    _client->setPassword(password);
}

CPublisherTLS::~CPublisherTLS() = default;

void CPublisherTLS::open() {
    _interval = _controller->config()->getLongOr("sync.interval", _interval);
}

void CPublisherTLS::connect(int32_t querySeconds) {
    _client->setQueryTimeout(querySeconds);
    _client->connect();
}

void CPublisherTLS::disconnect() {
    _client->close();
}

qel::CStringMap CPublisherTLS::send(const std::string& command) {
    return _client->commandResponse(command);
}

qel::CStringMap CPublisherTLS::sendEnd(size_t records) {
    const int usual = _client->commandTimeout();
    if (usual > 0)
        _client->setCommandTimeout(usual + static_cast<int>(records / kRecordsPerSecond));
    try {
        qel::CStringMap reply = _client->commandResponse("end_transaction\n\n");
        _client->setCommandTimeout(usual);
        return reply;
    } catch (...) {
        _client->setCommandTimeout(usual);
        throw;
    }
}

} // namespace qel
