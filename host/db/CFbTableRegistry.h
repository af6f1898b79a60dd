// host/db/CFbTableRegistry.h
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace qel::host {

class CFbAttachment;
class CFbTable;
class CFbTransaction;

/// The tables of every database the process has opened, each read once and shared by all
/// threads. A database is known by its file (device and inode), a table by its name in upper
/// case. Entries are never dropped: records keep pointers to their table's prototypes. Locks
/// once at the door.
class CFbTableRegistry {
public:
    static CFbTableRegistry& instance();

    /// The table, read through the attachment the first time it is asked for.
    const CFbTable& table(CFbAttachment& attachment, CFbTransaction& transaction,
                          const std::string& name);

private:
    CFbTableRegistry() = default;

    using Key = std::tuple<uint64_t, uint64_t, std::string>;
    std::mutex _lock;
    std::map<Key, std::unique_ptr<CFbTable>> _tables;
};

} // namespace qel::host
