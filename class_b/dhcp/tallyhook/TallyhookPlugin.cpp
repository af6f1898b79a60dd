// class_b/dhcp/tallyhook/TallyhookPlugin.cpp
// The two exports of the counters plug-in; the plug-in itself is CTallyhookFactory.
#include "class_a/extended/PluginExports.h"
#include "class_b/dhcp/tallyhook/CTallyhookFactory.h"

QEL_PLUGIN_EXPORTS(qel::CTallyhookFactory)
