// class_b/dhcp/leasecast/tests/support/ConsolePeer.h
#pragma once
// A peer's console on loopback for the writer's and publisher's tests: it keeps every command
// and answers from a script, then from a fallback. The host's console server stands behind it,
// made by a test-only library of the host's, since nothing here includes host/.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace leasecast::test {

class ConsolePeer {
public:
    /// What the console answers one command with.
    struct Reply {
        enum class Kind { Acknowledge, Refuse, Stale, Drop };
        /// code=ack
        static Reply acknowledge() { return {Kind::Acknowledge, ""}; }
        /// code=nak and the message.
        static Reply refuse(const std::string& message) { return {Kind::Refuse, message}; }
        /// code=ack with a message: the record was out of date.
        static Reply stale(const std::string& message) { return {Kind::Stale, message}; }
        /// The connection closes without a reply.
        static Reply dropConnection() { return {Kind::Drop, ""}; }

        Kind kind;
        std::string message;
    };
    /// Answers a command the script has not answered, from the user that sent it.
    using Fallback = std::function<Reply(const std::string& user, const std::string& command)>;

    /// A console on 127.0.0.1 that takes the password, enciphered or in the clear, and answers
    /// port queries on a datagram port of its own; commands are acknowledged unless told.
    static std::unique_ptr<ConsolePeer> make(const std::string& password, bool encrypted = true);
    virtual ~ConsolePeer() = default;

    /// The query endpoint, as a peer's "target" names it.
    virtual std::string target() const = 0;
    /// The reply to the next command that the script has not answered yet.
    virtual void script(Reply reply) = 0;
    virtual void setFallback(Fallback fallback) = 0;
    /// Every command, in the order it came, and the user of each.
    virtual std::vector<std::string> commands() const = 0;
    virtual std::vector<std::string> users() const = 0;
    virtual int acceptedLogins() const = 0;
    virtual size_t openSessions() const = 0;
    /// Closes every connection and waits for the console's threads.
    virtual void stop() = 0;
};

} // namespace leasecast::test
