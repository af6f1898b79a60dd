// platform/DynamicLibrary.cpp
#include "platform/DynamicLibrary.h"

#include <ace/OS_NS_dlfcn.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::platform {

namespace {
// dlerror keeps one text per thread, but other code on the thread may read it meanwhile; the
// lock keeps a call and the read of its text together among our own callers.
std::mutex gLoaderLock;
// The descriptors that libraries loaded by openLibraryFrom were opened by, one per load, with
// the names they stand for.
struct Kept {
    int fd;
    std::string name;
};
std::multimap<void*, Kept> gKept;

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

void* openLibraryFrom(int fd, const std::string& name, std::string& error) {
    // The loader knows a library by the name it was opened by: a descriptor of its own, kept
    // while the library is loaded, gives each loaded library a name no other one has.
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        error = name + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(kept);
    void* library = openLibrary(path, error);
    for (size_t at = error.find(path); at != std::string::npos; at = error.find(path, at + 1))
        error.replace(at, path.size(), name);
    if (library == nullptr) {
        ::close(kept);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(gLoaderLock);
    gKept.emplace(library, Kept{kept, name});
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
    if (const auto kept = gKept.find(library); result == 0 && kept != gKept.end()) {
        // A library that stays loaded (RTLD_NODELETE, or opened again) keeps its name, and so
        // its descriptor: another library opened by that number would be taken for it.
        const std::string path = "/proc/self/fd/" + std::to_string(kept->second.fd);
        if (void* still = ACE_OS::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            ACE_OS::dlclose(static_cast<ACE_SHLIB_HANDLE>(still));
        } else {
            ::close(kept->second.fd);
            gKept.erase(kept);
        }
        ACE_OS::dlerror();
    }
    return result == 0 ? 0 : -1;
}

std::string libraryPath(void* library) {
    std::lock_guard<std::mutex> guard(gLoaderLock);
    if (const auto kept = gKept.find(library); kept != gKept.end())
        return kept->second.name;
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
