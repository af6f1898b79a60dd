// class_a/standard/tests/support/FileSizeLimit.h
#pragma once
#include <csignal>
#include <sys/resource.h>

namespace qel::test {

/// While it lives, writes beyond the given file size fail with EFBIG instead of raising
/// SIGXFSZ; this works for a privileged user too, whom permissions do not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

} // namespace qel::test
