// host/db/CFbCheckOnly.cpp
#include "host/db/CFbCheckOnly.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbCatalogues.h"
#include "host/db/CFbConnection.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbStartupCheck.h"
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qel::host {

namespace {

// Finds out whether a database can be looked at now, opens it or a private copy, and hands it to
// CFbStartupCheck with a folder of catalogues. run sends a server's database to _runOnServer and
// puts a local file through type and lock tests first. Unless the check is in place, the file is
// copied and then tested again for changes made meanwhile. One Scratch folder, made on demand,
// serves both the copy and the catalogues, so it has to outlive the attachment to the copy. The
// outcome is 0, with a log entry where one is due, or an exception.
[[noreturn]] void refuse(const std::string& file, const CMessage& reason) {
    // A file-local helper: the text names the operation it serves.
    QEL_THROW_STATIC(CException, "CFbCheckOnly::run",
                     CMessage("Cannot open the database '%1'.") << file, reason);
}

// Whether another process holds a lock on the file, as the engine does on a database it has
// open: read from /proc/locks, so that the check takes no lock that could stand in its way.
bool lockedByAnother(const struct stat& status) {
    // A list that cannot be opened gives no lines, and the answer is then false.
    std::ifstream locks("/proc/locks");
    char device[32];
    // The kernel writes device numbers in hex with at least two digits and the inode in decimal:
    // major 254, minor 0 and inode 10953685 become "fe:00:10953685".
    std::snprintf(device, sizeof device, "%02x:%02x:", major(status.st_dev), minor(status.st_dev));
    const std::string wanted = device + std::to_string(status.st_ino);
    const std::string self = std::to_string(::getpid());
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        // "1: FLOCK  ADVISORY  WRITE 22783 fe:00:10953685 0 EOF"; a waiting lock has "->".
        if (words.size() < 6 || words[1] == "->")
            continue;
        // Locks of this very process do not count, so only a foreign process id makes the file
        // busy.
        if (words[5] == wanted && words[4] != self)
            return true;
    }
    return false;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    // Inode and device show that it is the same file; size and the modification time down to the
    // nanosecond show that its content was not rewritten in between.
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A private folder in the temporary folder, removed with what is in it.
class Scratch {
public:
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp, giving the pattern
        // "/tmp/qelhost-check-XXXXXX". mkdtemp replaces the X's in the string itself and makes the
        // folder accessible to its owner alone.
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qelhost-check-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            // A file-local helper: the text names the operation it serves.
            QEL_THROW_SYSTEM_STATIC(CException, "CFbCheckOnly::run",
                                    CMessage("Cannot make a folder to check the database in."),
                                    errno);
        // Set only after the folder exists. If the constructor throws, the destructor does not
        // run, so nothing else gets removed.
        _path = pattern;
    }
    // Goes through one level of names and then removes the folder, so whatever is put in here has
    // to be plain files without subfolders.
    ~Scratch() {
        std::vector<std::string> names;
        platform::scanDirectory(_path, names);
        for (const std::string& name : names)
            platform::removeFile(_path + "/" + name);
        platform::removeDirectory(_path);
    }
    // A copy would remove the same folder a second time, while the first object may still be using
    // it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Copies the open file to the path; 0 or the error.
int copyTo(int from, const std::string& path) {
    // The copy can be read by its owner alone, as it holds the whole database. An existing name is
    // an error, not something to overwrite.
    const int to = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (to < 0)
        return errno;
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        // A write may take only part of the buffer. With 65536 bytes read and 40000 written, the
        // next round writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error = written < 0 ? errno : EIO;
                break;
            }
            done += written;
        }
        // The break above leaves only the inner loop, so the error has to end the outer one here.
        if (error != 0)
            break;
    }
    // Closing can report a write that failed late, so its result counts too, but it does not
    // replace an earlier error.
    if (::close(to) != 0 && error == 0)
        error = errno;
    return error;
}

// The checks of an open database; a start installs the shipped catalogues the folder lacks, and
// the check reads them so.
void checkAttached(CFbAttachment& attachment, CMasterController& controller,
                   const std::string& folder, const std::string& file,
                   std::unique_ptr<Scratch>& scratch) {
    std::string catalogues = folder;
    bool missing = false;
    struct stat status {};
    // Looks at the name itself without following a link. After the first missing catalogue the
    // remaining ones are not looked up.
    for (const CFbCatalogues::Script& catalogue : CFbCatalogues::scripts())
        missing = missing || ::lstat((folder + "/" + catalogue.first).c_str(), &status) != 0;
    if (missing) {
        // Reuses the folder that already holds the database copy, if there is one.
        if (!scratch)
            scratch = std::make_unique<Scratch>();
        catalogues = scratch->path();
        for (const CFbCatalogues::Script& catalogue : CFbCatalogues::scripts()) {
            // The folder's own text is preferred and the shipped one fills the gap: with one
            // edited catalogue present and another missing, the check reads the edited text beside
            // the shipped one. The second assignment puts the shipped text back after a failed
            // read.
            std::string text = catalogue.second;
            if (platform::readRegularFile(folder + "/" + catalogue.first, text) != 0)
                text = catalogue.second;
            platform::replaceFile(catalogues + "/" + catalogue.first, text,
                                  platform::FileAccess::Private);
        }
    }
    // The file name given here is the original one, even when the attachment is to a copy, so that
    // messages speak of the database the user knows.
    CFbStartupCheck::run(attachment, controller, file, catalogues);
    // Detached here, so the engine has let go of a copy before the scratch folder is removed.
    attachment.detach();
}

// The first start makes a database that is not there: nothing to check.
int notMadeYet(CMasterController& controller, const std::string& where) {
    CControllerReport::log(&controller, CException::Info,
                           CMessage("The database '%1' does not exist yet; the first start "
                                    "makes it.")
                               << where);
    return 0;
}

// A check in place is the start's own check and says nothing of its own.
int checked(CMasterController& controller, const std::string& where) {
    if (!controller.checkInPlace())
        CControllerReport::log(&controller, CException::Info,
                               CMessage("Checked the database '%1'.") << where);
    return 0;
}

} // namespace

// A server's database is checked where it lies: the server lets a running host and the check
// share it, and the check writes nothing.
int CFbCheckOnly::_runOnServer(CMasterController& controller, const CFbConnection& connection,
                               const std::string& folder, const std::string& file) {
    // No forced-writes value is passed, so the setting stored in the database stays as it is.
    std::unique_ptr<CFbAttachment> attachment = CFbAttachment::attachIfExists(connection, file);
    if (attachment == nullptr)
        return notMadeYet(controller, connection.address(file));
    // Stays empty unless a catalogue is missing; the database itself is not copied here.
    std::unique_ptr<Scratch> scratch;
    checkAttached(*attachment, controller, folder, connection.address(file), scratch);
    return checked(controller, connection.address(file));
}

int CFbCheckOnly::run(CMasterController& controller, const CFbConnection& connection,
                      const std::string& folder, const std::string& name) {
    // The name becomes part of a path, so it is checked before the file name is built.
    CFbDatabase::checkName(name);
    const std::string file = CFbDatabase::fileName(folder, name);
    if (connection.remote())
        return _runOnServer(controller, connection, folder, file);
    struct stat status {};
    // lstat describes a link itself and not its target, without which the link test below could
    // not find one.
    if (::lstat(file.c_str(), &status) != 0) {
        // Only a missing file means a first start; other errors, such as a denied folder, are
        // thrown.
        const int error = errno;
        if (error != ENOENT)
            QEL_THROW_SYSTEM_STATIC(CException, "CFbCheckOnly::run",
                                    CMessage("Cannot open the database '%1'.") << file, error);
        return notMadeYet(controller, file);
    }
    if (S_ISLNK(status.st_mode))
        refuse(file, CMessage("It is a symbolic link, and the host follows no link in its "
                              "folders."));
    if (!S_ISREG(status.st_mode))
        refuse(file, CMessage("Not a regular file."));
    const bool inPlace = controller.checkInPlace();
    const bool inUse = lockedByAnother(status);
    // Depends on who asks: a start that follows could not use a busy file, so the check in place
    // throws, while a separate check warns and returns 0.
    if (inUse && inPlace)
        refuse(file, CMessage("Another process, a running host, has it open."));
    if (inUse) {
        CControllerReport::log(&controller, CException::Warning,
                               CMessage("The database '%1' is open in another process (a running "
                                        "host): its tables, replication peers and statements are "
                                        "not checked.")
                                   << file);
        return 0;
    }

    std::unique_ptr<Scratch> scratch;
    std::string opened = file;
    if (!inPlace) {
        // A copy, so that the engine changes nothing of the file and locks nothing of it.
        scratch = std::make_unique<Scratch>();
        opened = scratch->path() + "/" + name + ".fdb";
        // Links are refused again here, since the name may have been replaced after lstat.
        const int from = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (from < 0)
            QEL_THROW_SYSTEM_STATIC(CException, "CFbCheckOnly::run",
                                    CMessage("Cannot open the database '%1'.") << file, errno);
        struct stat before {};
        struct stat after {};
        // Both states are taken from the open descriptor, so they describe the file being copied
        // even if its name is given to another one.
        const int error = ::fstat(from, &before) == 0 ? copyTo(from, opened) : errno;
        // A host may have opened the file during the copy without having written to it yet; the
        // second look at the locks catches that. Without these tests a mixture of old and new
        // pages could be reported as a damaged database.
        const bool steady = error == 0 && ::fstat(from, &after) == 0 && sameFile(before, after) &&
                            !lockedByAnother(after);
        ::close(from);
        if (error != 0)
            QEL_THROW_SYSTEM_STATIC(CException, "CFbCheckOnly::run",
                                    CMessage("Cannot copy the database '%1' to check it.") << file,
                                    error);
        // Not an error of the database, so it ends with a warning and 0, and the copy goes with
        // the scratch folder.
        if (!steady) {
            CControllerReport::log(&controller, CException::Warning,
                                   CMessage("The database '%1' changed while it was read (a "
                                            "running host opened it): its tables, replication "
                                            "peers and statements are not checked.")
                                       << file);
            return 0;
        }
    }
    // Declared after scratch and so destroyed before it: when a check throws, the copy is detached
    // first and its folder removed afterwards.
    std::unique_ptr<CFbAttachment> attachment = CFbAttachment::attach(opened);
    checkAttached(*attachment, controller, folder, file, scratch);
    return checked(controller, file);
}

} // namespace qel::host
