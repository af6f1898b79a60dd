// host/db/CFbDatabase.cpp
#include "host/db/CFbDatabase.h"

#include "class_a/standard/CException.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbConnection.h"
#include "host/db/CFbSchema.h"
#include "host/db/CFbScript.h"
#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qel::host {

namespace {

// Opens the database of a name and makes it first when it is missing. For the embedded engine
// _create builds a draft in a private folder beside the target, runs the schema scripts in it and
// renames it into place without replacing anything. On a server, whose files this host's file
// calls do not reach, _openOnServer creates the database in place and drops it when a script
// fails. Both ways finish with a fresh attachment, and both accept a database that another creator
// made first.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The private folder beside the database and what was made in it go in every outcome.
class CreationFolder {
public:
    explicit CreationFolder(std::string path) : _path(std::move(path)) {}
    // The files go before the folder that holds them. After a successful rename the draft is no
    // longer under its old name, and just the folder is left to remove.
    ~CreationFolder() {
        for (const std::string& file : _files)
            platform::removeFile(file);
        platform::removeDirectory(_path);
    }
    // The name is noted before the file is made, so a creation that fails halfway is cleaned up as
    // well.
    std::string file(const std::string& name) {
        _files.push_back(_path + "/" + name);
        return _files.back();
    }

private:
    std::string _path;
    std::vector<std::string> _files;
};

} // namespace

std::string CFbDatabase::fileName(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".fdb";
}

// The name becomes part of a path and, in _create, of a hidden folder's name, so a slash or a zero
// byte would change which file is meant.
void CFbDatabase::checkName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.front() == '.' ||
        name.find('\0') != std::string::npos)
        QEL_THROW_STATIC(CException, "CFbDatabase::checkName",
                         CMessage("Cannot use '%1' as a database name.") << name,
                         CMessage("A database name is a file name without folders."));
}

std::unique_ptr<CFbAttachment> CFbDatabase::open(const std::string& folder,
                                                 const std::string& name, bool& created) {
    return open(CFbConnection(), folder, name, created);
}

std::unique_ptr<CFbAttachment> CFbDatabase::open(const CFbConnection& connection,
                                                 const std::string& folder,
                                                 const std::string& name, bool& created) {
    checkName(name);
    const std::string file = fileName(folder, name);
    created = false;
    if (connection.remote())
        return _openOnServer(connection, file, created);
    if (!exists(file)) {
        _create(connection, folder, name, file);
        created = true;
    }
    return CFbAttachment::attach(connection, file);
}

std::unique_ptr<CFbAttachment> CFbDatabase::_openOnServer(const CFbConnection& connection,
                                                          const std::string& file,
                                                          bool& created) {
    // The usual case is a database that exists, so it is tried first; a null result means that it
    // is missing and is made below.
    if (auto found = CFbAttachment::attachIfExists(connection, file); found != nullptr)
        return found;
    try {
        std::unique_ptr<CFbAttachment> made = CFbAttachment::create(connection, file);
        try {
            for (const CFbSchema::Script& script : CFbSchema::all())
                CFbScript::run(*made, script.second, script.first);
        } catch (...) {
            // Without the drop a database with half a schema would stay on the server, and the
            // next open would attach to it as if it were complete.
            made->drop();
            throw;
        }
        // Ends the attachment the schema went in through; the one returned below is made with the
        // final write setting.
        made->detach();
    } catch (CException&) {
        // Another host made it meanwhile: theirs stands.
        if (auto found = CFbAttachment::attachIfExists(connection, file); found != nullptr)
            return found;
        throw;
    }
    created = true;
    // The database that stays waits for the disk on every commit.
    return CFbAttachment::attach(connection, file, 1);
}

void CFbDatabase::_create(const CFbConnection& connection, const std::string& folder,
                          const std::string& name, const std::string& file) {
    // The draft's folder lies in the target's own folder, so that the rename stays within one file
    // system. mkdtemp replaces the X characters in place, hence the writable buffer, and gives the
    // folder mode 0700.
    std::string pattern = folder + "/." + name + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        QEL_THROW_SYSTEM_STATIC(CException, "CFbDatabase::_create",
                                CMessage("Cannot create database '%1'.") << file, errno);
    // Declared outside the block below, so the attachment is gone before the draft and its folder
    // are removed, also when a script throws.
    CreationFolder aside(pattern);
    const std::string draft = aside.file(name + ".fdb");
    {
        std::unique_ptr<CFbAttachment> attachment = CFbAttachment::create(connection, draft);
        // The mode is narrowed before the schema goes in, and the file carries it along when it is
        // moved.
        if (::chmod(draft.c_str(), 0600) != 0)
            QEL_THROW_SYSTEM_STATIC(CException, "CFbDatabase::_create",
                                    CMessage("Cannot create database '%1'.") << file, errno);
        for (const CFbSchema::Script& script : CFbSchema::all())
            CFbScript::run(*attachment, script.second, script.first);
    }
    // The schema went in without waiting for the disk; the database that is moved into place
    // waits for it on every commit.
    CFbAttachment::attach(connection, draft, 1)->detach();
    // The rename fails with EEXIST instead of replacing, so a database that others may already be
    // attached to is not overwritten.
    const int error = platform::renameNoReplace(draft, file);
    // Another thread or process made it meanwhile: theirs stands, ours goes with the folder.
    if (error != 0 && error != EEXIST)
        QEL_THROW_SYSTEM_STATIC(CException, "CFbDatabase::_create",
                                CMessage("Cannot create database '%1'.") << file, error);
}

} // namespace qel::host
