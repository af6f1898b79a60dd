// class_a/extended/PluginExports.h
// The two exports of a plug-in library whose factory is built with `new Factory`:
// pluginCreator initialises ACE and returns the factory (null when that fails),
// pluginDestroyer deletes it and finalises ACE; neither lets anything escape.
#pragma once
#include "class_a/extended/CPlugin.h"

#include <ace/Init_ACE.h>

#include <new>

#define QEL_PLUGIN_EXPORTS(Factory)                                                                \
    extern "C" __attribute__((visibility("default"))) qel::CPlugin* pluginCreator() {              \
        try {                                                                                      \
            ACE::init();                                                                           \
            return new (std::nothrow) Factory;                                                     \
        } catch (...) {                                                                            \
            return nullptr;                                                                        \
        }                                                                                          \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) int pluginDestroyer(qel::CPlugin* plugin) {  \
        try {                                                                                      \
            delete plugin;                                                                         \
            return ACE::fini();                                                                    \
        } catch (...) {                                                                            \
            return -1;                                                                             \
        }                                                                                          \
    }
