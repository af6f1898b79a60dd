// host/CHostFolders.h
#pragma once
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace qel::host {

/// The folders the host keeps its files in (storage, database, log, key file, plug-ins) and the
/// files it opens in them. A folder is fit when neither group nor others may write in it and it
/// belongs to the user the host runs as or to root, and so is every folder above it up to "/"
/// (a sticky folder that everyone may write counts only as the parent of an entry of root or of
/// this user, which nobody else may rename); otherwise another local user could plant a link or
/// a library in it, or swap it for a folder of theirs, which a host running as root would
/// follow. A path is walked from "/" one name at a time, each folder opened without following a
/// link (a link met in a fit folder is read and its target walked in turn) and checked by what
/// was opened, so that what is checked is what is used. A checked folder is held open, and a
/// file in it is opened relative to that descriptor without following a link. Every refusal
/// names the path, its owner and its mode.
class CHostFolders {
public:
    CHostFolders() = delete;

    /// A folder walked to: its descriptor (O_PATH, the caller's to close) and the path it was
    /// reached by, links resolved; for a missing folder, those of the nearest folder above it
    /// that exists, and missing true.
    struct Walked {
        int fd = -1;
        std::string real;
        /// The folder the descriptor is of (real, or the nearest folder above it that exists).
        std::string existing;
        bool missing = false;
    };

    /// Throws "Cannot use the <what> '<path>'." with why, unless the folder is fit. A missing
    /// folder is fit when the nearest folder above it that exists is one the host could make
    /// it in (a folder it may write in); false then, true when the folder exists.
    static bool check(const std::string& what, const std::string& path);
    /// Makes the folder and every missing parent, private to this user (0700), then checks it
    /// as check does; each part made is checked to be the host's own before it goes on.
    static void make(const std::string& what, const std::string& path);
    /// Throws "Cannot use the <what> '<path>'." unless the library is a regular file that
    /// neither group nor others may write to, of this user or root, in a folder that is fit.
    static void checkLibrary(const std::string& what, const std::string& path);
    /// Throws "Cannot use the <what> '<path>'." when something is at the path and it is a link
    /// or, unless folders (or any kind, left to the reader to refuse) are allowed, no regular
    /// file; false when nothing is there.
    static bool checkEntry(const std::string& what, const std::string& path,
                           bool folderAllowed = false, bool anyKind = false);
    /// Opens the file named by the path (its folder, then its name) relative to its folder,
    /// without following a link at its name (O_NOFOLLOW); -1 with errno set when it cannot
    /// (ELOOP for a link).
    static int open(const std::string& path, int flags, mode_t mode = 0600);
    /// Walks to the folder, each folder on the way checked (see the class); throws as check
    /// does.
    static Walked walk(const std::string& what, const std::string& path);
    /// Opens the file (O_PATH) through folders that are fit and checks what was opened as
    /// checkLibrary does; the descriptor is the caller's to read or load from and close.
    static int openFile(const std::string& what, const std::string& path);
    /// Checks the file as openFile does; false when nothing or no regular file is there (the
    /// reader's to name).
    static bool checkFile(const std::string& what, const std::string& path);
    /// The path of the folder with its links resolved, as the walk reached it; for a missing
    /// folder, that of the nearest one above it followed by the rest of the path. The path as
    /// given when it cannot be walked.
    static std::string realPath(const std::string& path);
    /// Keeps a descriptor of the folder (checked as check does) for every later open of a file
    /// in it by this path; a folder held already stays as it was first held.
    static void hold(const std::string& what, const std::string& path);
    /// Throws "Cannot use the <what> '<path>'." unless the folder exists, is reached through fit
    /// folders and belongs to the user, with neither group nor others bits set: a folder that a
    /// database server on this machine writes as its own user.
    static void checkServerFolder(const std::string& what, const std::string& path,
                                  const std::string& user);
    /// Closes the descriptor that hold keeps for the path, if any.
    static void release(const std::string& path);
    /// Why a folder or file of this status is unfit ("Group or others may write in it (mode
    /// 0777); only its owner may."); empty when it is fit.
    static std::string unfit(const struct stat& status, bool folder);
    /// The mode's permission bits as four octal digits ("0755").
    static std::string modeText(mode_t mode);
    /// The path up to its last "/" ("/" for "/x", "." for "x").
    static std::string folderOf(const std::string& path);
};

} // namespace qel::host
