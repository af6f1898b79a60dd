// class_b/dhcp/dhcp_database/CPrstSyncDeserializer.cpp
#include "class_b/dhcp/dhcp_database/CPrstSyncDeserializer.h"

#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"

#include <memory>

namespace qel {

CPrstSyncDeserializer::~CPrstSyncDeserializer() = default;

std::vector<CSyncTarget>& CPrstSyncDeserializer::load() {
    _targets.clear();
    CPrstReplicatePeer* prototype =
        qel::CPrstPrototypeFinder<CPrstReplicatePeer, qel::CIPrstAbstractFactory>(
            _session->abstractFactory())
            .prototype();
    if (prototype == nullptr)
        QEL_THROW(qel::CException, "CPrstSyncDeserializer::load",
                  qel::CMessage("Cannot load the replication peers."),
                  qel::CMessage("The class CPrstReplicatePeer is not registered."));
    auto list = prototype->selectAllGeneric(1000, qel::kPrstInstanceMode, qel::kPrstDBMode);
    std::vector<std::unique_ptr<CPrstReplicatePeer>> peers;
    for (CPrstReplicatePeer* peer : *list)
        peers.emplace_back(peer);
    for (const auto& peer : peers) {
        if (!peer->hasCredentials())
            continue;
        qel::CStringMap map(peer->string());
        map.set("console_pass", peer->consolePassword());
        _targets.emplace_back(map);
    }
    return _targets;
}

} // namespace qel
