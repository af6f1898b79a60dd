// host/frontend/CCaughtFailure.h
#pragma once

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Reports what the front end caught, whatever it is: a CException to the calling thread's
/// exception facade, a std::exception's text and anything else ("An unknown exception reached
/// the DHCP front end.") to the logger at severity error.
class CCaughtFailure {
public:
    /// Only inside a catch block. Never throws: a facade or logger that fails in turn is left.
    static void report(CMasterController& controller);
};

} // namespace qel::host
