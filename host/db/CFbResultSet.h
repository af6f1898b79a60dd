// host/db/CFbResultSet.h
#pragma once
#include "host/db/CFbClient.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbStatus.h"

#include <firebird/Interface.h>

namespace qel::host {

/// An open cursor of a statement; each fetch fills the statement's output message. Fetching
/// and closing run for every row, so their usual course is inline.
class CFbResultSet {
public:
    CFbResultSet(Firebird::IResultSet* cursor, CFbMessage& output, CFbStatus& status)
        : _cursor(cursor), _output(output), _status(status) {}
    ~CFbResultSet() { close(); }
    CFbResultSet(const CFbResultSet&) = delete;
    CFbResultSet& operator=(const CFbResultSet&) = delete;

    /// The next row into the output message; false after the last.
    bool fetch() {
        if (_cursor == nullptr)
            return false;
        if (CFbClient::stopped()) [[unlikely]]
            CFbClient::checkRunning("CFbResultSet::fetch");
        const int result = _cursor->fetchNext(_status.get(), _output.buffer());
        if (_status.failed()) [[unlikely]]
            _fetchFailed();
        return result == Firebird::IStatus::RESULT_OK;
    }
    void close() {
        if (_cursor == nullptr)
            return;
        // Releasing an open cursor closes it, through either provider; closed through the
        // engine's own, its interface would stay behind, some eighty bytes of every cursor.
        if (!CFbClient::stopped()) [[likely]]
            _cursor->release();
        _cursor = nullptr;
    }
    bool isOpen() const { return _cursor != nullptr; }

private:
    /// Throws the failure of the last fetch.
    [[gnu::cold]] void _fetchFailed();

    Firebird::IResultSet* _cursor;
    CFbMessage& _output;
    CFbStatus& _status;
};

} // namespace qel::host
