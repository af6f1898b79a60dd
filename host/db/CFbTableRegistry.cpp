// host/db/CFbTableRegistry.cpp
#include "host/db/CFbTableRegistry.h"

#include "class_a/oodb/CDBStatementText.h"
#include "class_a/standard/CException.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbTable.h"

#include <sys/stat.h>

#include <cerrno>

namespace qel::host {

// Hands out one shared CFbTable per table and database for the whole process. A request turns the
// database and table name into a key, looks it up under the lock and reads the table only on a
// miss.
CFbTableRegistry& CFbTableRegistry::instance() {
    // Never destroyed: records that outlive everything else still reach their prototypes.
    static CFbTableRegistry* registry = new CFbTableRegistry;
    return *registry;
}

const CFbTable& CFbTableRegistry::table(CFbAttachment& attachment, CFbTransaction& transaction,
                                        const std::string& name) {
    struct stat info {};
    // A server's database is known by its address alone.
    if (attachment.remote())
        info = {};
    else if (::stat(attachment.path().c_str(), &info) != 0)
        QEL_THROW_SYSTEM(CException, "CFbTableRegistry::table",
                         CMessage("Cannot read table '%1' of database '%2'.")
                             << name << attachment.path(),
                         errno);
    // Two paths to one local file share an entry. For "person" the text is "PERSON"; a remote
    // database has zeros for the numbers and its path, a newline and "PERSON" as text.
    const Key key{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                  (attachment.remote() ? attachment.path() + "\n" : std::string()) +
                      CDBStatementText::upperCase(name)};
    std::lock_guard<std::mutex> guard(_lock);
    auto it = _tables.find(key);
    // The lock is held during the read, so threads asking together read a table once. If the read
    // throws, nothing is inserted and the next call tries again.
    if (it == _tables.end())
        it = _tables.emplace(key, std::make_unique<CFbTable>(attachment, transaction, name)).first;
    return *it->second;
}

} // namespace qel::host
