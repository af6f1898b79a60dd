// host/db/CFbOutages.cpp
#include "host/db/CFbOutages.h"

#include <mutex>
#include <set>

namespace qel::host {

namespace {

// Keeps the names of databases found away in one process-wide set, with every access under one
// mutex. Both are function-local statics, so they are built at first use.
std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::string>& awayDatabases() {
    static std::set<std::string> databases;
    return databases;
}

} // namespace

bool CFbOutages::away(const std::string& database) {
    std::lock_guard<std::mutex> guard(lock());
    // The bool tells whether the set changed, so of several threads reporting the same outage one
    // gets true.
    return awayDatabases().insert(database).second;
}

bool CFbOutages::back(const std::string& database) {
    std::lock_guard<std::mutex> guard(lock());
    return awayDatabases().erase(database) != 0;
}

bool CFbOutages::isAway(const std::string& database) {
    std::lock_guard<std::mutex> guard(lock());
    return awayDatabases().count(database) != 0;
}

} // namespace qel::host
