// host/replication/tests/plugins/KeyValueDeleterPlugin.cpp
// A plug-in that deletes a stored key/value as a plug-in does in its own work, not through the
// console: when the host hands it the DHCPv4 context (after the replication plug-in's), it
// deletes the key/value that the host's environment variable QEL_TEST_DELETE_KEYVALUE names as
// "CLASS/KEY" (subclass empty), in a database transaction of its own, and publishes the
// deletion on the system bus.
// It logs "Deleted key/value 'CLASS/KEY'." or "No key/value 'CLASS/KEY' to delete.".
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CPluginBase.h"
#include "class_a/extended/PluginExports.h"
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CIDHCPAutonomousObjectFactory.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

namespace {

const qel::CPluginIdentity kIdentity{"deleter", "CIDHCPAutonomousObjectFactory,CPlugin",
                                     "CILeasecastFactory,CIDatabaseInit,CISystemBusFactory", 1};

class KeyValueDeleterPlugin : public qel::CPluginBase<CIDHCPAutonomousObjectFactory> {
public:
    KeyValueDeleterPlugin() : CPluginBase(kIdentity) {}

    void baseInstance(CIDHCPContext* context) override {
        const char* variable = std::getenv("QEL_TEST_DELETE_KEYVALUE");
        const std::string named = variable == nullptr ? "" : variable;
        const size_t slash = named.find('/');
        if (context->protocolFamily().value() != 4 || slash == std::string::npos)
            return;
        std::vector<qel::CGeneralPtr<qel::CAppEvent>> deleted;
        std::unique_ptr<CIDHCPContext> own(context->clone());
        own->open();
        {
            CPrstDHCPContextView view(own.get());
            CPrstDHCPInitializer initializer;
            qel::CPrstDBSession* session =
                initializer.init(&view.prstContext(), 2, 1, 30, false,
                                 {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue"});
            auto* probe = dynamic_cast<qel::CPrstKeyValue*>(
                session->abstractFactory()->prototypeObject(qel::CPrstKeyValue::prstClassName()));
            qel::CPrstDBProxy* proxy = (*session)[qel::CPrstKeyValue::keyValuesTable()];
            proxy->beforeTableWork(0, false);
            auto list = qel::CPrstKeyValue::selectByClassSubclassKey(
                *probe, named.substr(0, slash), "", named.substr(slash + 1), qel::kPrstDBMode, 50);
            for (qel::CPrstKeyValue* found : *list) {
                const std::unique_ptr<qel::CPrstKeyValue> owned(found);
                deleted.emplace_back(new qel::CPrstObjectEvent(
                    controller()->serverIndex(), qel::CAppEvent::eventDel(), "keyvalue",
                    found->oid(), found->querySpec()));
                found->remove();
                found->commit(qel::kPrstArgument, qel::kPrstDBMode);
            }
            proxy->afterTableWork();
            initializer.close();
        }
        own->close();
        // The bus hears of the deletion once it is committed.
        CISystemBusFactory::BusPtr bus = context->busProvider()->bus();
        for (const auto& event : deleted)
            bus->publish(event, 1);
        controller()->logger()->log(
            qel::CException::Info,
            qel::CMessage(deleted.empty() ? "No key/value '%1' to delete." : "Deleted key/value '%1'.")
                << named,
            0);
    }
    void release(CIDHCPContext*) override {}
};

} // namespace

QEL_PLUGIN_EXPORTS(KeyValueDeleterPlugin)
