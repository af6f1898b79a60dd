// bench/leasequery/InNamespace.h
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace bench::leasequery {

/// The calling thread in a named network namespace for the guard's life.
class InNamespace {
public:
    // The thread's current namespace is opened before setns() changes it, since the destructor
    // needs this descriptor to return.
    explicit InNamespace(const std::string& name)
        : _own(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = _own >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!entered) {
            // No destructor runs after a constructor throws, so _own must be closed here.
            if (_own >= 0)
                ::close(_own);
            throw std::runtime_error("cannot enter the network namespace " + name);
        }
    }
    // setns() moves only the calling thread, so the guard must be destroyed on the thread that
    // made it.
    ~InNamespace() {
        ::setns(_own, CLONE_NEWNET);
        ::close(_own);
    }
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;

private:
    int _own;
};

} // namespace bench::leasequery
