// class_a/extended/tests/support/PluginLibrary.h
#pragma once
#include "class_a/extended/CPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

namespace qel::test {

/// A plug-in library opened as the host's loader opens it, with the factory its creator made;
/// the destructor hands the factory to the destroyer and closes the library.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& file) : _file(file) {
        _handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (_handle == nullptr) {
            ADD_FAILURE() << "cannot open " << file << ": " << ::dlerror();
            return;
        }
        _creator = reinterpret_cast<PluginCreator>(::dlsym(_handle, "pluginCreator"));
        _destroyer = reinterpret_cast<PluginDestroyer>(::dlsym(_handle, "pluginDestroyer"));
        if (_creator != nullptr)
            factory = _creator();
    }
    ~PluginLibrary() {
        if (factory != nullptr && _destroyer != nullptr)
            _destroyer(factory);
        if (_handle != nullptr)
            ::dlclose(_handle);
    }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool hasEntryPoints() const { return _creator != nullptr && _destroyer != nullptr; }

    /// The names of the library's exported (defined, dynamic) symbols, as nm lists them.
    std::set<std::string> exportedSymbols() const {
        std::set<std::string> names;
        const std::string command = "nm -D --defined-only '" + _file + "' 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return names;
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text(line);
            const size_t last = text.find_last_of(' ');
            std::string name = text.substr(last + 1);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            names.insert(name);
        }
        ::pclose(pipe);
        return names;
    }

    CPlugin* factory = nullptr;

private:
    std::string _file;
    void* _handle = nullptr;
    PluginCreator _creator = nullptr;
    PluginDestroyer _destroyer = nullptr;
};

} // namespace qel::test
