// class_b/dhcp/pulsewire/PulsewirePlugin.cpp
// The two exports of the heartbeat plug-in; the plug-in itself is CPulsewireFactory.
#include "class_a/extended/PluginExports.h"
#include "class_b/dhcp/pulsewire/CPulsewireFactory.h"

QEL_PLUGIN_EXPORTS(qel::CPulsewireFactory)
