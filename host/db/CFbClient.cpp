// host/db/CFbClient.cpp
#include "host/db/CFbClient.h"

#include "class_a/standard/CException.h"
#include "platform/Sanitizers.h"

#include <ibase.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qel::host {

namespace {

// A folder of this user's own, made when missing; anything else at the path is refused, and
// why names what is there: its owner and mode, so that one made first by another user is known.
int ownFolder(const std::string& path, std::string& why) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    if (S_ISLNK(info.st_mode))
        why = "It is a symbolic link of user " + std::to_string(info.st_uid) + ".";
    else if (!S_ISDIR(info.st_mode))
        why = std::string("It is not a folder (mode ") + mode + ").";
    else if (info.st_uid != ::geteuid())
        why = "It belongs to user " + std::to_string(info.st_uid) + ", not to user " +
              std::to_string(::geteuid()) + " that the host runs as (mode " + mode +
              "); another user made it first.";
    else if ((info.st_mode & 077) != 0)
        why = std::string("Group or others may use it (mode ") + mode + "); only its owner may.";
    return why.empty() ? 0 : EACCES;
}

std::string lockFolderFromEnvironment() {
    if (const char* named = std::getenv("FIREBIRD_LOCK"); named != nullptr && *named != '\0')
        return named;
    std::error_code ignored;
    std::string base = std::filesystem::temp_directory_path(ignored).string();
    if (base.empty())
        base = "/tmp";
    const std::string folder = base + "/firebird-" + std::to_string(::geteuid());
    std::string why;
    if (const int error = ownFolder(folder, why); error != 0) {
        // A file-local helper: the text names the operation it serves.
        if (!why.empty())
            QEL_THROW_STATIC(CException, "CFbClient::CFbClient",
                             CMessage("Cannot prepare the database lock folder '%1'.") << folder,
                             CMessage("%1") << why);
        QEL_THROW_SYSTEM_STATIC(CException, "CFbClient::CFbClient",
                                CMessage("Cannot prepare the database lock folder '%1'.") << folder,
                                error);
    }
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    return folder;
}

// The embedded engine's own provider. Its calls skip the dispatcher, which saves and sets the
// floating-point environment and takes a lock of its own around every call; the engine keeps
// its own locks. Null when the engine's plug-in cannot be had.
[[maybe_unused]] Firebird::IProvider* engineProvider(Firebird::IMaster* master) {
    Firebird::IStatus* raw = master->getStatus();
    Firebird::CheckStatusWrapper status(raw);
    Firebird::IProvider* provider = nullptr;
    Firebird::IPluginSet* plugins = master->getPluginManager()->getPlugins(
        &status, Firebird::IPluginManager::TYPE_PROVIDER, "Engine12", nullptr);
    if (plugins != nullptr && (status.getState() & Firebird::IStatus::STATE_ERRORS) == 0) {
        Firebird::IPluginBase* plugin = plugins->getPlugin(&status);
        if (plugin != nullptr && (status.getState() & Firebird::IStatus::STATE_ERRORS) == 0)
            provider = static_cast<Firebird::IProvider*>(plugin);
    }
    if (plugins != nullptr)
        plugins->release();
    raw->dispose();
    return provider;
}

} // namespace

std::atomic<bool> CFbClient::_stopped{false};

// Firebird's shutdown waits for the engine's plug-in, which only the plug-in manager lets go:
// it goes before the providers stop, as the process exits too.
int CFbClient::_release(const int, const int, void* arg) {
    auto* client = static_cast<CFbClient*>(arg);
    _stopped.store(true, std::memory_order_release);
    if (Firebird::IProvider* engine = client->_engine.exchange(nullptr); engine != nullptr)
        client->_master->getPluginManager()->releasePlugin(engine);
    return 0;
}

Firebird::IProvider* CFbClient::provider() const {
    Firebird::IProvider* engine = stopped() ? nullptr : _engine.load();
    return engine != nullptr ? engine : _dispatcher;
}

void CFbClient::checkRunning(const char* site) {
    if (stopped())
        QEL_THROW_STATIC(CException, site, CMessage("Cannot reach the database engine."),
                         CMessage("The engine has shut down."));
}

CFbClient& CFbClient::instance() {
    static CFbClient client;
    return client;
}

const char* CFbClient::attachmentConfig() {
    static const std::string config =
        "Providers=Engine12\nDefaultDbCachePages=" + std::to_string(kCachePages) +
        "\nFileSystemCacheThreshold=" + std::to_string(kFileCacheThreshold);
    return config.c_str();
}

CFbClient::CFbClient() : _lockFolder(lockFolderFromEnvironment()) {
    // The engine runs threads in the client library; it must stay mapped after we unload.
    ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    _master = Firebird::fb_get_master_interface();
    _util = _master->getUtilInterface();
    _dispatcher = _master->getDispatcher();
    // The callback and this object must outlive the plug-in that holds them: its library stays
    // mapped, as the client library does.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&CFbClient::_release), &self) != 0 &&
        self.dli_fname != nullptr)
        ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#if defined(QEL_ASAN_BUILD)
    // The sanitizer's leak check, which runs after Firebird's shutdown, cannot read the thread
    // storage the engine's shutdown leaves behind when it was called directly: the sanitizer
    // build goes through the dispatcher.
    Firebird::IProvider* engine = nullptr;
#else
    Firebird::IProvider* engine = engineProvider(_master);
#endif
    if (engine == nullptr)
        return;
    ISC_STATUS_ARRAY status = {};
    if (fb_shutdown_callback(status, &CFbClient::_release, fb_shut_preproviders, this) != 0) {
        _master->getPluginManager()->releasePlugin(engine);
        return;
    }
    _engine = engine;
}

} // namespace qel::host
