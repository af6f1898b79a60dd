// class_a/oodb/tests/FirebirdProbe.cpp
#include "class_a/oodb/tests/FirebirdProbe.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <firebird/Interface.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>

#include <cstring>

// The embedded engine keeps ICU's caches until the process ends; they are not the tests' leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libicuuc.so\nleak:libicui18n.so\nleak:libEngine12.so\n";
}

namespace qel::test {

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
        if (provider != nullptr) {
            Firebird::CheckStatusWrapper check(status);
            provider->shutdown(&check, 0, fb_shutrsn_app_stopped);
            provider->release();
        }
        if (status != nullptr)
            status->dispose();
        // The library stays loaded: the engine's threads may still run.
    }
};

FirebirdProbe::FirebirdProbe(const std::string& file) : _impl(std::make_unique<Impl>()) {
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
        dpb->insertInt(&status, kDpbPageSize, 8192);
        _impl->attachment = _impl->provider->createDatabase(
            &status, file.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
    } catch (const Firebird::FbException& e) {
        _error = _impl->text(e.getStatus());
    }
}

FirebirdProbe::~FirebirdProbe() = default;

bool FirebirdProbe::available() const {
    return _impl->attachment != nullptr;
}

std::string FirebirdProbe::execute(const std::string& sql) {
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

std::string FirebirdProbe::prepare(const std::string& sql) {
    return prepareOnCursor(std::string(), std::string(), sql);
}

std::string FirebirdProbe::prepareOnCursor(const std::string& select, const std::string& cursor,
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

int FirebirdProbe::countRows(const std::string& sql, const std::vector<std::string>& parameters) {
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
