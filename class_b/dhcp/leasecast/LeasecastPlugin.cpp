// class_b/dhcp/leasecast/LeasecastPlugin.cpp
// The two exports of the replication plug-in; the plug-in itself is CLeasecastFactory.
#include "class_a/extended/PluginExports.h"
#include "class_b/dhcp/leasecast/CLeasecastFactory.h"

namespace qel {

QEL_PLUGIN_EXPORTS(CLeasecastFactory)

} // namespace qel
