// host/db/DatabasePlugin.cpp
// The two exports of the database plug-in; the plug-in itself is CFbPlugin.
#include "host/db/CFbPlugin.h"

#include <ace/Init_ACE.h>

#include <dlfcn.h>

#include <new>

using namespace qel;

extern "C" __attribute__((visibility("default"))) CPlugin* pluginCreator() {
    try {
        // Records made by the facades keep pointers to this library's prototypes and may be
        // released after the host unloads it: the library stays mapped.
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void*>(&pluginCreator), &self) != 0 &&
            self.dli_fname != nullptr)
            ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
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
