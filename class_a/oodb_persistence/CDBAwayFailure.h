// class_a/oodb_persistence/CDBAwayFailure.h
#pragma once

namespace qel {

/// The text that ends the failure of a database facade's call made while the database is away
/// (its server does not answer): the facade logged that once, and the same call may succeed
/// once the database is back, so a caller that drops its work need not report it again.
struct CDBAwayFailure {
    static const char* text() { return "The database is away."; }
};

} // namespace qel
