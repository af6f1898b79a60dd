// host/db/CFbStatement.cpp
#include "host/db/CFbStatement.h"

#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatus.h"
#include "host/db/CFbTransaction.h"

#include <ibase.h>

namespace qel::host {

// Wraps one prepared Firebird statement: it lays out the input and output messages from the
// engine's metadata, runs the statement or opens a cursor, and reports the affected rows and the
// plan. Calls to the engine share the attachment's status, so each result must be checked before
// another call replaces it. The object takes over the statement's reference at once, even when
// construction fails.
CFbStatement::CFbStatement(Firebird::IStatement* statement, CFbAttachment& attachment,
                           const std::string& name)
    : _statement(statement), _attachment(attachment), _name(name) {
    CFbStatus& status = _attachment.status();
    _type = _statement->getType(status.get());
    _select = _type == isc_info_sql_stmt_select || _type == isc_info_sql_stmt_select_for_upd;
    // Each call is skipped once an earlier one has failed, so the status still holds the first
    // failure for the check below. A null pointer marks metadata that was never fetched.
    Firebird::IMessageMetadata* in = status.failed() ? nullptr
                                                     : _statement->getInputMetadata(status.get());
    Firebird::IMessageMetadata* out = status.failed() ? nullptr
                                                      : _statement->getOutputMetadata(status.get());
    try {
        QEL_FB_CHECK(status, "CFbStatement::CFbStatement",
                     CMessage("Cannot prepare statement '%1'.") << _name);
        _input.layout(in, status);
        _output.layout(out, status);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the metadata and the statement
        // itself have to be released here.
        if (in != nullptr)
            in->release();
        if (out != nullptr)
            out->release();
        _statement->release();
        throw;
    }
    in->release();
    out->release();
}

CFbStatement::~CFbStatement() {
    // Once the client has stopped, its interfaces are not called any more, and the pointer is
    // simply dropped.
    if (CFbClient::stopped())
        return;
    // Released, not freed: the last reference frees the statement through either provider,
    // where a statement freed through the engine's own leaves its interface and its messages'
    // metadata behind in the engine's memory, some kilobytes of every statement prepared.
    _statement->release();
}

void CFbStatement::_bindFailed(unsigned index) {
    // Indexes count from 0 and the message from 1, so a failed bind(0, ...) is reported as
    // argument 1.
    QEL_THROW(CException, "CFbStatement::_bindFailed",
              CMessage("Cannot bind argument %1 of statement '%2'.") << index + 1 << _name,
              CMessage("The value does not fit the argument's type."));
}

void CFbStatement::execute(CFbTransaction& transaction) {
    CFbClient::checkRunning("CFbStatement::execute");
    CFbStatus& status = _attachment.status();
    _statement->execute(status.get(), transaction.get(), _inputLayout(), _input.buffer(),
                        _output.metadata(), _output.buffer());
    QEL_FB_CHECK(status, "CFbStatement::execute",
                 CMessage("Cannot execute statement '%1'.") << _name);
    // Set only after the check: had the first run failed, the next must still pass the layout. On
    // an attachment that is not direct it stays false, and the layout goes along with every run.
    _inputRead = _attachment.direct();
}

std::unique_ptr<CFbResultSet> CFbStatement::open(CFbTransaction& transaction) {
    // The cursor object returned by rows() is constructed directly in the new allocation, without
    // a copy or move.
    return std::unique_ptr<CFbResultSet>(new CFbResultSet(rows(transaction)));
}

void CFbStatement::_openFailed() {
    // Throws only while the status still holds the failure, so rows() calls this before anything
    // else uses the status.
    QEL_FB_CHECK(_attachment.status(), "CFbStatement::open",
                 CMessage("Cannot execute statement '%1'.") << _name);
}

void CFbStatement::setCursorName(const std::string& name) {
    CFbStatus& status = _attachment.status();
    _statement->setCursorName(status.get(), name.c_str());
    QEL_FB_CHECK(status, "CFbStatement::setCursorName",
                 CMessage("Cannot name the cursor of statement '%1'.") << _name);
}

uint64_t CFbStatement::affected() {
    CFbStatus& status = _attachment.status();
    const uint64_t rows = _statement->getAffectedRecords(status.get());
    QEL_FB_CHECK(status, "CFbStatement::affected",
                 CMessage("Cannot count the rows of statement '%1'.") << _name);
    return rows;
}

std::string CFbStatement::plan() {
    CFbStatus& status = _attachment.status();
    // The false asks for the short plan instead of the detailed one. The engine may return null,
    // which becomes an empty string.
    const char* text = _statement->getPlan(status.get(), false);
    QEL_FB_CHECK(status, "CFbStatement::plan",
                 CMessage("Cannot read the plan of statement '%1'.") << _name);
    return text != nullptr ? text : std::string();
}

} // namespace qel::host
