// class_b/dhcp/bindprobe/BindprobePlugin.cpp
// The two exports of the lease-query plug-in; the plug-in itself is CBindprobeFactory.
#include "class_b/dhcp/bindprobe/CBindprobeFactory.h"

#include <ace/Init_ACE.h>

#include <new>

extern "C" __attribute__((visibility("default"))) CPlugin* pluginCreator() {
    try {
        ACE::init();
        return new (std::nothrow) qel::CBindprobeFactory;
    } catch (...) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) int pluginDestroyer(CPlugin* plugin) {
    try {
        delete plugin;
        return ACE::fini();
    } catch (...) {
        return -1;
    }
}
