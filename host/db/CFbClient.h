// host/db/CFbClient.h
#pragma once
#include "platform/Sanitizers.h"

#include <firebird/Interface.h>

#include <atomic>
#include <string>

namespace qel::host {

/// The process's entry to Firebird's client library: master, dispatcher and utility interfaces,
/// made once. Before the first call it gives the embedded engine a lock folder of this user
/// ("FIREBIRD_LOCK", unless the environment names one) and keeps the client library loaded for
/// the life of the process, since the engine's threads outlive any plug-in that unloads.
/// Attachments go to the embedded engine's own provider, not through the dispatcher; the
/// engine is let go when Firebird shuts down (at the latest as the process exits), and from
/// then on no object of the engine may be called: its library is unloaded.
class CFbClient {
public:
    static CFbClient& instance();

    Firebird::IMaster* master() const { return _master; }
    /// The engine's provider, or the dispatcher where the engine's plug-in cannot be had, in
    /// the sanitizer build, or once the engine is let go (it then refuses every attachment).
    Firebird::IProvider* provider() const;
    /// The dispatcher, through which a server's attachments go.
    Firebird::IProvider* dispatcher() const { return _dispatcher; }
    /// True while attachments go to the engine's own provider.
    bool direct() const { return provider() != _dispatcher; }
    /// True once Firebird shut the engine down: the engine's objects are gone, and handles
    /// still held are dropped, not released.
    static bool stopped() { return _stopped.load(std::memory_order_acquire); }
    /// Throws when the engine is gone; `site` names the caller.
    static void checkRunning(const char* site);
    Firebird::IUtil* util() const { return _util; }

    /// The configuration every attachment carries: the embedded engine only, no server, a
    /// page cache of `kCachePages` and reads through the system's file cache.
    static const char* attachmentConfig();
    /// Whether an interface that was closed, committed or rolled back is still to be released:
    /// the engine's own provider's are, the dispatcher's release themselves then.
    bool keepsEndedInterfaces() const { return _engine.load() != nullptr; }
    /// Pages the engine caches for a database: 1 GB of 8 KB pages, which hold what lease
    /// queries read at a million bindings of each family (the bindings, their memberships and
    /// the key indexes, some 110,000 pages), so that an answer reads no page from the file.
    /// The pages' memory is taken as they are read; their descriptors, about 60 MB, at the
    /// start. The address sanitizer's build, whose tests run many hosts at once at several
    /// times a host's usual memory, keeps 256 MB: about 60 MB a host less.
#if defined(QEL_ASAN_BUILD)
    static constexpr int kCachePages = 32768;
#else
    static constexpr int kCachePages = 131072;
#endif
    /// The cache size from which the engine would stop reading through the system's file
    /// cache (the engine's own default is 65,536 pages): above `kCachePages`, so that pages
    /// not yet cached are still read from memory after a restart.
    static constexpr int kFileCacheThreshold = 2 * kCachePages;

private:
    CFbClient();
    static int _release(const int reason, const int mask, void* arg);

    std::string _lockFolder;
    Firebird::IMaster* _master = nullptr;
    Firebird::IProvider* _dispatcher = nullptr;
    std::atomic<Firebird::IProvider*> _engine{nullptr};
    static std::atomic<bool> _stopped;
    Firebird::IUtil* _util = nullptr;
};

} // namespace qel::host
