// class_a/extended/PluginExports.h
// The exports of a plug-in library whose factory is built with `new Factory`:
// pluginCreator initialises ACE and returns the factory (null when that fails, and then
// pluginCreatorError says why), pluginDestroyer deletes it and finalises ACE; none lets
// anything escape.
#pragma once
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CPlugin.h"

#include <ace/Init_ACE.h>

#include <new>
#include <string>

#define QEL_PLUGIN_EXPORTS(Factory)                                                                \
    namespace {                                                                                    \
    std::string& qelPluginCreatorError() {                                                         \
        static std::string text;                                                                   \
        return text;                                                                               \
    }                                                                                              \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) qel::CPlugin* pluginCreator() {              \
        try {                                                                                      \
            qelPluginCreatorError().clear();                                                       \
            ACE::init();                                                                           \
            qel::CPlugin* made = new (std::nothrow) Factory;                                       \
            if (made == nullptr)                                                                   \
                qelPluginCreatorError() = "Not enough memory for the plugin.";                     \
            return made;                                                                           \
        } catch (...) {                                                                            \
            try {                                                                                  \
                qelPluginCreatorError() = qel::CMasterController::caughtText();                    \
            } catch (...) {                                                                        \
            }                                                                                      \
            return nullptr;                                                                        \
        }                                                                                          \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) const char* pluginCreatorError() {           \
        return qelPluginCreatorError().empty() ? nullptr : qelPluginCreatorError().c_str();        \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) int pluginDestroyer(qel::CPlugin* plugin) {  \
        try {                                                                                      \
            delete plugin;                                                                         \
            return ACE::fini();                                                                    \
        } catch (...) {                                                                            \
            return -1;                                                                             \
        }                                                                                          \
    }
