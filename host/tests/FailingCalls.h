// host/tests/FailingCalls.h
#pragma once
#include <chrono>
#include <cstdint>

namespace qel::host::test {

/// Makes the host's own calls of recvmsg, recvfrom or accept4 on the socket bound to a local
/// port (of poll: with that socket among those it waits for) fail
/// with an error, as the kernel's do when it runs short, and counts them. The test program
/// links the host's code with these calls wrapped (host/CMakeLists.txt); unarmed, they are
/// the system's.
class FailingCalls {
public:
    enum Call { Recvmsg, Recvfrom, Accept4, Poll, Calls };

    /// The next times calls on the port fail (times < 0: until disarmed).
    static void arm(Call call, uint16_t port, int error, int64_t times = -1);
    static void disarm(Call call);
    /// Calls failed since the last arm.
    static uint64_t failed(Call call);
    /// Whether failed reached count within the wait.
    static bool waitFailed(Call call, uint64_t count, std::chrono::milliseconds wait);
};

} // namespace qel::host::test
