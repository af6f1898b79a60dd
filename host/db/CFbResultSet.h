// host/db/CFbResultSet.h
#pragma once
#include <firebird/Interface.h>

namespace qel::host {

class CFbMessage;
class CFbStatus;

/// An open cursor of a statement; each fetch fills the statement's output message.
class CFbResultSet {
public:
    CFbResultSet(Firebird::IResultSet* cursor, CFbMessage& output, CFbStatus& status)
        : _cursor(cursor), _output(output), _status(status) {}
    ~CFbResultSet();
    CFbResultSet(const CFbResultSet&) = delete;
    CFbResultSet& operator=(const CFbResultSet&) = delete;

    /// The next row into the output message; false after the last.
    bool fetch();
    void close();
    bool isOpen() const { return _cursor != nullptr; }

private:
    Firebird::IResultSet* _cursor;
    CFbMessage& _output;
    CFbStatus& _status;
};

} // namespace qel::host
