// host/db/CFbStatement.h
#pragma once
#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbMessage.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatus.h"
#include "host/db/CFbTransaction.h"

#include <firebird/Interface.h>

#include <memory>
#include <string>

namespace qel::host {

/// A prepared statement of one attachment with its input and output messages; every value
/// reaches it through the input message, never through the text.
class CFbStatement {
public:
    CFbStatement(Firebird::IStatement* statement, CFbAttachment& attachment,
                 const std::string& name);
    ~CFbStatement();
    CFbStatement(const CFbStatement&) = delete;
    CFbStatement& operator=(const CFbStatement&) = delete;

    const std::string& name() const { return _name; }
    CFbMessage& input() { return _input; }
    CFbMessage& output() { return _output; }
    /// isc_info_sql_stmt_select and its siblings.
    unsigned type() const { return _type; }
    bool isSelect() const { return _select; }

    /// Binds the argument; fails naming the argument (never its value) when it does not fit.
    void bind(unsigned index, std::string_view text, CFbTransaction& transaction) {
        if (_input.setPlainInteger(index, text))
            return;
        if (!_input.setText(index, text, _attachment, transaction)) [[unlikely]]
            _bindFailed(index);
    }
    void bindNull(unsigned index) { _input.setNull(index); }

    /// Runs a statement without a cursor; a singleton row lands in the output message.
    void execute(CFbTransaction& transaction);
    std::unique_ptr<CFbResultSet> open(CFbTransaction& transaction);
    /// The same cursor held by the caller, without an allocation; opened for every look-up, so
    /// inline.
    CFbResultSet rows(CFbTransaction& transaction) {
        if (CFbClient::stopped()) [[unlikely]]
            CFbClient::checkRunning("CFbStatement::open");
        CFbStatus& status = _attachment.status();
        Firebird::IResultSet* cursor =
            _statement->openCursor(status.get(), transaction.get(), _inputLayout(),
                                   _input.buffer(), _output.metadata(), 0);
        if (status.failed()) [[unlikely]]
            _openFailed();
        _inputRead = _attachment.direct();
        return CFbResultSet(cursor, _output, status);
    }
    void setCursorName(const std::string& name);
    /// Rows changed by the last execution.
    uint64_t affected();
    /// The engine's access plan ("PLAN (T INDEX (...))").
    std::string plan();

private:
    /// The input message's layout for a run: the embedded engine keeps the layout it read at
    /// the statement's last run and reads it again only when given, so that a run after one
    /// that went through goes without it (the layout never changes).
    Firebird::IMessageMetadata* _inputLayout() const {
        return _inputRead ? nullptr : _input.metadata();
    }
    [[noreturn, gnu::cold]] void _bindFailed(unsigned index);
    /// Throws the failure of the last opening of a cursor.
    [[gnu::cold]] void _openFailed();

    Firebird::IStatement* _statement;
    CFbAttachment& _attachment;
    std::string _name;
    unsigned _type = 0;
    bool _select = false;
    bool _inputRead = false; // the engine holds the input message's layout
    CFbMessage _input;
    CFbMessage _output;
};

} // namespace qel::host
