// host/db/tests/support/CFbFacadeProbe.h
#pragma once
#include "host/db/CFbFacade.h"

#include <string>

namespace qel::host::test {

/// What the tests look at in a database facade: its attachment, its prepared statements and
/// its table work.
class CFbFacadeProbe {
public:
    static bool isOpen(const CFbFacade& facade) { return facade._attachment != nullptr; }
    /// False for a tag that was never opened and for a positioned statement still waiting.
    static bool isPrepared(CFbFacade& facade, const std::string& table, const std::string& tag) {
        return facade._isPrepared(table, tag);
    }
    /// Whether a table-work transaction is open.
    static bool inTableWork(const CFbFacade& facade) { return facade._work != nullptr; }
};

} // namespace qel::host::test
