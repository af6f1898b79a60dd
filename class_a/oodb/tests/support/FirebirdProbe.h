// class_a/oodb/tests/support/FirebirdProbe.h
#pragma once
// Header only, so that the tests of every module can use it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <firebird/Interface.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The embedded engine keeps ICU's caches until the process ends; they are not the tests' leaks.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libicuuc.so\nleak:libicui18n.so\nleak:libEngine12.so\n";
}

namespace qel::test {

/// A Firebird 3 embedded database in a file, reached through Firebird's own client library
/// (loaded at run time, for the tests only): it runs DDL and tells whether Firebird accepts a
/// statement text, so that the texts the layer builds are checked by the engine itself.
class FirebirdProbe {
public:
    /// Creates the database file, or attaches to the one there (another connection to a
    /// database the process uses); check available() before use.
    explicit FirebirdProbe(const std::string& file, bool attach = false);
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

namespace {

constexpr unsigned char kDpbConfig = 87;  // isc_dpb_config
constexpr unsigned char kDpbDialect = 63; // isc_dpb_sql_dialect
constexpr unsigned char kDpbPageSize = 4; // isc_dpb_page_size
constexpr unsigned kSqlVarying = 448;     // SQL_VARYING
constexpr unsigned kDialect = 3;

using MasterFunction = Firebird::IMaster* (*)();

} // namespace

struct FirebirdProbe::Impl {
    void* library = nullptr;
    Firebird::IMaster* master = nullptr;
    Firebird::IStatus* status = nullptr;
    Firebird::IProvider* provider = nullptr;
    Firebird::IUtil* util = nullptr;
    Firebird::IAttachment* attachment = nullptr;

    std::string text(Firebird::IStatus* s) const {
        char buffer[2048] = {};
        util->formatStatus(buffer, sizeof(buffer) - 1, s);
        return buffer;
    }

    ~Impl() {
        if (attachment != nullptr) {
            Firebird::CheckStatusWrapper check(status);
            attachment->detach(&check);
            if (check.getState() & Firebird::IStatus::STATE_ERRORS)
                attachment->release();
        }
        // The engine is the process's: shutting it down here would break every later user of
        // it in the same program (the database plug-in's tests among them).
        if (provider != nullptr)
            provider->release();
        if (status != nullptr)
            status->dispose();
        // The library stays loaded: the engine's threads may still run.
    }
};

inline FirebirdProbe::FirebirdProbe(const std::string& file, bool attach)
    : _impl(std::make_unique<Impl>()) {
    _impl->library = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (_impl->library == nullptr) {
        _error = "cannot load libfbclient.so.2";
        return;
    }
    auto getMaster =
        reinterpret_cast<MasterFunction>(::dlsym(_impl->library, "fb_get_master_interface"));
    if (getMaster == nullptr) {
        _error = "libfbclient.so.2 has no fb_get_master_interface";
        return;
    }
    _impl->master = getMaster();
    _impl->status = _impl->master->getStatus();
    _impl->provider = _impl->master->getDispatcher();
    _impl->util = _impl->master->getUtilInterface();
    Firebird::ThrowStatusWrapper status(_impl->status);
    try {
        Firebird::IXpbBuilder* dpb =
            _impl->util->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, kDpbConfig, "Providers=Engine12");
        dpb->insertInt(&status, kDpbDialect, kDialect);
        if (attach) {
            _impl->attachment = _impl->provider->attachDatabase(
                &status, file.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        } else {
            dpb->insertInt(&status, kDpbPageSize, 8192);
            _impl->attachment = _impl->provider->createDatabase(
                &status, file.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        }
        dpb->dispose();
    } catch (const Firebird::FbException& e) {
        _error = _impl->text(e.getStatus());
    }
}

inline FirebirdProbe::~FirebirdProbe() = default;

inline bool FirebirdProbe::available() const {
    return _impl->attachment != nullptr;
}

inline std::string FirebirdProbe::execute(const std::string& sql) {
    Firebird::ThrowStatusWrapper status(_impl->status);
    Firebird::ITransaction* transaction = nullptr;
    try {
        transaction = _impl->attachment->startTransaction(&status, 0, nullptr);
        _impl->attachment->execute(&status, transaction, 0, sql.c_str(), kDialect, nullptr, nullptr,
                                   nullptr, nullptr);
        transaction->commit(&status);
        return std::string();
    } catch (const Firebird::FbException& e) {
        const std::string text = _impl->text(e.getStatus());
        if (transaction != nullptr) {
            Firebird::CheckStatusWrapper check(_impl->status);
            transaction->rollback(&check);
        }
        return text.empty() ? "failed" : text;
    }
}

inline std::string FirebirdProbe::prepare(const std::string& sql) {
    return prepareOnCursor(std::string(), std::string(), sql);
}

inline std::string FirebirdProbe::prepareOnCursor(const std::string& select,
                                                  const std::string& cursor,
                                                  const std::string& positioned) {
    Firebird::ThrowStatusWrapper status(_impl->status);
    Firebird::ITransaction* transaction = nullptr;
    Firebird::IStatement* selectStatement = nullptr;
    Firebird::IResultSet* results = nullptr;
    Firebird::IStatement* statement = nullptr;
    std::string text;
    try {
        transaction = _impl->attachment->startTransaction(&status, 0, nullptr);
        if (!select.empty()) {
            selectStatement =
                _impl->attachment->prepare(&status, transaction, 0, select.c_str(), kDialect, 0);
            selectStatement->setCursorName(&status, cursor.c_str());
            // Parameters (key bounds) stay null: no row is needed to prepare on the cursor.
            Firebird::IMessageMetadata* in = selectStatement->getInputMetadata(&status);
            std::vector<unsigned char> buffer(in->getMessageLength(&status));
            for (unsigned i = 0; i < in->getCount(&status); ++i)
                *reinterpret_cast<short*>(&buffer[in->getNullOffset(&status, i)]) = -1;
            results =
                selectStatement->openCursor(&status, transaction, in, buffer.data(), nullptr, 0);
            in->release();
        }
        statement =
            _impl->attachment->prepare(&status, transaction, 0, positioned.c_str(), kDialect, 0);
    } catch (const Firebird::FbException& e) {
        text = _impl->text(e.getStatus());
        if (text.empty())
            text = "failed";
    }
    Firebird::CheckStatusWrapper check(_impl->status);
    if (statement != nullptr)
        statement->free(&check);
    if (results != nullptr)
        results->close(&check);
    if (selectStatement != nullptr)
        selectStatement->free(&check);
    if (transaction != nullptr)
        transaction->rollback(&check);
    return text;
}

inline int FirebirdProbe::countRows(const std::string& sql,
                                    const std::vector<std::string>& parameters) {
    Firebird::ThrowStatusWrapper status(_impl->status);
    Firebird::ITransaction* transaction = nullptr;
    Firebird::IStatement* statement = nullptr;
    Firebird::IResultSet* results = nullptr;
    int rows = -1;
    try {
        transaction = _impl->attachment->startTransaction(&status, 0, nullptr);
        statement = _impl->attachment->prepare(&status, transaction, 0, sql.c_str(), kDialect, 0);
        Firebird::IMessageMetadata* declared = statement->getInputMetadata(&status);
        Firebird::IMetadataBuilder* builder = declared->getBuilder(&status);
        declared->release();
        for (unsigned i = 0; i < parameters.size(); ++i) {
            builder->setType(&status, i, kSqlVarying);
            builder->setLength(&status, i, static_cast<unsigned>(parameters[i].size()));
        }
        Firebird::IMessageMetadata* in = builder->getMetadata(&status);
        builder->release();
        std::vector<unsigned char> buffer(in->getMessageLength(&status));
        for (unsigned i = 0; i < parameters.size(); ++i) {
            unsigned char* at = &buffer[in->getOffset(&status, i)];
            const auto length = static_cast<unsigned short>(parameters[i].size());
            std::memcpy(at, &length, sizeof(length));
            std::memcpy(at + sizeof(length), parameters[i].data(), parameters[i].size());
            *reinterpret_cast<short*>(&buffer[in->getNullOffset(&status, i)]) = 0;
        }
        Firebird::IMessageMetadata* out = statement->getOutputMetadata(&status);
        std::vector<unsigned char> row(out->getMessageLength(&status));
        results = statement->openCursor(&status, transaction, in, buffer.data(), out, 0);
        rows = 0;
        while (results->fetchNext(&status, row.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        in->release();
        out->release();
    } catch (const Firebird::FbException& e) {
        _error = _impl->text(e.getStatus());
        rows = -1;
    }
    Firebird::CheckStatusWrapper check(_impl->status);
    if (results != nullptr)
        results->close(&check);
    if (statement != nullptr)
        statement->free(&check);
    if (transaction != nullptr)
        transaction->rollback(&check);
    return rows;
}

} // namespace qel::test
