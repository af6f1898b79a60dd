// host/db/DatabasePlugin.cpp
// The two exports of the database plug-in; the plug-in itself is CFbPlugin.
#include "host/db/CFbPlugin.h"

#include <ace/Init_ACE.h>

#include <new>

extern "C" __attribute__((visibility("default"))) CPlugin* pluginCreator() {
    try {
        ACE::init();
        return new (std::nothrow) qel::host::CFbPlugin;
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
