// host/CQelConsoleClient.h
#pragma once
#include "class_a/rconsole_base/CRConsoleClient.h"

#include <ostream>
#include <string>

namespace qel::host {

/// The qelconsole program's console client: logs in with the password and user it was given
/// and writes every reply record as one line, its key=value pairs separated by tabs.
class CQelConsoleClient : public CRConsoleClient {
public:
    /// Seconds the port query and each command may wait.
    static constexpr int kQueryTimeout = 10;
    static constexpr int kCommandTimeout = 600;

    CQelConsoleClient(std::string password, std::string user, std::ostream& out);
    /// Forgets the password.
    ~CQelConsoleClient() override;

    bool password(std::string& out) override;
    bool userName(std::string& out) override;
    void onRecord(const std::string& record) override;
    /// The greeting and the raw reply bytes are not shown; a greeting that is a refusal
    /// ("code=nak") is kept for refusal().
    void onGreeting(const std::string& text) override;
    /// The message of the refusal the host sent in place of its greeting; empty when it
    /// greeted.
    const std::string& refusal() const { return _refusal; }
    void onData(const char* bytes, int32_t count) override;

    /// A record's lines as one line joined by tabs.
    static std::string oneLine(const std::string& record);

private:
    std::string _password;
    std::string _user;
    std::ostream& _out;
    std::string _refusal;
};

} // namespace qel::host
