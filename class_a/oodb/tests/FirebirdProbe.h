// class_a/oodb/tests/FirebirdProbe.h
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace qel::test {

/// A Firebird 3 embedded database in a file, reached through Firebird's own client library
/// (loaded at run time, for the tests only): it runs DDL and tells whether Firebird accepts a
/// statement text, so that the texts the layer builds are checked by the engine itself.
class FirebirdProbe {
public:
    /// Creates the database file; check available() before use.
    explicit FirebirdProbe(const std::string& file);
    ~FirebirdProbe();
    FirebirdProbe(const FirebirdProbe&) = delete;
    FirebirdProbe& operator=(const FirebirdProbe&) = delete;

    /// False when the client library or the embedded engine could not be used; error() says
    /// why.
    bool available() const;
    const std::string& error() const { return _error; }

    /// Runs a statement without parameters in its own committed transaction; Firebird's error
    /// text, empty on success.
    std::string execute(const std::string& sql);
    /// Prepares the statement; Firebird's error text, empty when it was accepted.
    std::string prepare(const std::string& sql);
    /// Opens the select as the named cursor, then prepares the positioned statement on it.
    std::string prepareOnCursor(const std::string& select, const std::string& cursor,
                                const std::string& positioned);
    /// Runs a query with its parameters bound as texts; the number of rows it returns, or -1
    /// with error() set.
    int countRows(const std::string& sql, const std::vector<std::string>& parameters);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _error;
};

} // namespace qel::test
