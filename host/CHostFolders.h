// host/CHostFolders.h
#pragma once
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace qel::host {

/// The folders the host keeps its files in (storage, database, log, key file, plug-ins) and the
/// files it opens in them. A folder is fit when neither group nor others may write in it and it
/// belongs to the user the host runs as or to root, as OpenSSH takes a key file only when others
/// cannot read it; otherwise another local user could plant a link or a library in it, which a
/// host running as root would follow. A file in them is opened relative to its folder without
/// following a link. Every refusal names the path and its mode.
class CHostFolders {
public:
    CHostFolders() = delete;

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
    /// Why a folder or file of this status is unfit ("Group or others may write in it (mode
    /// 0777); only its owner may."); empty when it is fit.
    static std::string unfit(const struct stat& status, bool folder);
    /// The mode's permission bits as four octal digits ("0755").
    static std::string modeText(mode_t mode);
    /// The path up to its last "/" ("/" for "/x", "." for "x").
    static std::string folderOf(const std::string& path);
};

} // namespace qel::host
