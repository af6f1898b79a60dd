// platform/DynamicLibrary.cpp
#include "platform/DynamicLibrary.h"

#include <ace/OS_NS_dlfcn.h>

#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace qel::platform {

namespace {
// dlerror keeps one text per thread, but other code on the thread may read it meanwhile; the
// lock keeps a call and the read of its text together among our own callers.
std::mutex gLoaderLock;

std::string takeError() {
    const char* text = ACE_OS::dlerror();
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

void* openLibrary(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> guard(gLoaderLock);
    ACE_OS::dlerror();
    void* library = ACE_OS::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    error = library != nullptr ? std::string() : takeError();
    return library;
}

void* librarySymbol(void* library, const std::string& name, std::string& error) {
    std::lock_guard<std::mutex> guard(gLoaderLock);
    if (library == nullptr) {
        error = "No library.";
        return nullptr;
    }
    ACE_OS::dlerror();
    void* symbol = ACE_OS::dlsym(static_cast<ACE_SHLIB_HANDLE>(library), name.c_str());
    error = symbol != nullptr ? std::string() : takeError();
    return symbol;
}

int closeLibrary(void* library, std::string& error) {
    std::lock_guard<std::mutex> guard(gLoaderLock);
    if (library == nullptr) {
        error = "No library.";
        return -1;
    }
    ACE_OS::dlerror();
    int result = ACE_OS::dlclose(static_cast<ACE_SHLIB_HANDLE>(library));
    error = result == 0 ? std::string() : takeError();
    return result == 0 ? 0 : -1;
}

std::string libraryPath(void* library) {
    std::lock_guard<std::mutex> guard(gLoaderLock);
    link_map* map = nullptr;
    if (library == nullptr || ::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr) {
        ::dlerror();
        return std::string();
    }
    return map->l_name;
}

std::string executablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace qel::platform
