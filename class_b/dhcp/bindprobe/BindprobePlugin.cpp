// class_b/dhcp/bindprobe/BindprobePlugin.cpp
// The two exports of the lease-query plug-in; the plug-in itself is CBindprobeFactory.
#include "class_a/extended/PluginExports.h"
#include "class_b/dhcp/bindprobe/CBindprobeFactory.h"

QEL_PLUGIN_EXPORTS(qel::CBindprobeFactory)
