// host/db/CFbCatalogues.cpp
#include "host/db/CFbCatalogues.h"

#include "class_a/standard/CException.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qel::host {

// Goes through the built-in catalogues and writes those that the folder lacks, leaving existing
// files alone and returning the names only of files written in full.
std::vector<std::string> CFbCatalogues::install(const std::string& folder) {
    std::vector<std::string> written;
    for (const Script& catalogue : scripts()) {
        const std::string path = folder + "/" + catalogue.first;
        // Created only when absent, never through a link.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0644);
        if (fd < 0) {
            // An existing name of whatever kind, a link included, ends up here and is kept.
            if (errno == EEXIST)
                continue;
            QEL_THROW_SYSTEM_STATIC(CException, "CFbCatalogues::install",
                                    CMessage("Cannot write catalogue '%1'.") << path, errno);
        }
        const std::string& text = catalogue.second;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A partly written file is removed before the throw; otherwise the next install would
            // find the name taken and keep the fragment.
            if (n <= 0) {
                // Saved first, because close and unlink may overwrite errno.
                const int error = errno != 0 ? errno : EIO;
                ::close(fd);
                ::unlink(path.c_str());
                QEL_THROW_SYSTEM_STATIC(CException, "CFbCatalogues::install",
                                        CMessage("Cannot write catalogue '%1'.") << path, error);
            }
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        written.push_back(catalogue.first);
    }
    return written;
}

} // namespace qel::host
