// host/CHostChecks.h
#pragma once
#include <cstddef>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace qel {
class CMasterController;
class CMessage;
} // namespace qel

namespace qel::host {

/// The start-up checks as one sequence, which a start and "qelhost --check" both run. A start
/// ends at the first problem (what the check threw reaches the caller); a check-only run goes
/// through every check and logs each problem as it comes, so that all are named, each once.
class CHostChecks {
public:
    /// Thrown by a start once a check logged its problems itself (problem); the caller logs
    /// that start-up failed and nothing more.
    class Refused : public std::runtime_error {
    public:
        Refused() : std::runtime_error("Start-up checks failed.") {}
    };

    /// every: go on after a problem (check-only) rather than stop at the first one.
    CHostChecks(CMasterController& controller, bool every);

    /// Runs the check. What it throws is a problem: rethrown at a start; logged (a CException
    /// through the controller's facade, any other with its text) and counted otherwise, and then
    /// false. A check that logged problems of its own ends a start with Refused.
    bool run(const std::function<void()>& check);
    /// A problem found without an exception: logged at error level and counted.
    void problem(const CMessage& message);
    size_t problems() const { return _problems; }
    bool every() const { return _every; }

private:
    CMasterController& _controller;
    bool _every;
    size_t _problems = 0;
    /// The main texts of the problems logged, each logged once.
    std::set<std::string> _named;
};

} // namespace qel::host
