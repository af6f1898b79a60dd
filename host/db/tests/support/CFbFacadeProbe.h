// host/db/tests/support/CFbFacadeProbe.h
#pragma once
#include "host/db/CFbAttachment.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbTransaction.h"

#include <firebird/Interface.h>

#include <memory>
#include <string>

namespace qel::host::test {

/// What the tests look at in a database facade: its attachment, its prepared statements, its
/// read transaction and its table work.
class CFbFacadeProbe {
public:
    static bool isOpen(const CFbFacade& facade) { return facade._attachment != nullptr; }
    /// False for a tag that was never opened and for a positioned statement still waiting.
    static bool isPrepared(CFbFacade& facade, const std::string& table, const std::string& tag) {
        return facade._isPrepared(table, tag);
    }
    /// Whether a table-work transaction is open.
    static bool inTableWork(const CFbFacade& facade) { return facade._work != nullptr; }
    /// The engine's transaction that the facade's reads run in outside table work; null before
    /// the first read.
    static Firebird::ITransaction* readTransaction(const CFbFacade& facade) {
        return facade._read != nullptr ? facade._read->get() : nullptr;
    }
    /// A write transaction of the facade's attachment, begun now.
    static std::unique_ptr<CFbTransaction> beginWrite(CFbFacade& facade) {
        return facade._attachment->begin(CFbAttachment::Access::Write);
    }
};

} // namespace qel::host::test
