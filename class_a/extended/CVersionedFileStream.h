// class_a/extended/CVersionedFileStream.h
#pragma once
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"
#include "class_a/standard/CVersionStat.h"

#include <fstream>
#include <string>

namespace qel {

class CMasterController;

/// Appends text to one working file and, at each rotation, closes it and renames it to the next
/// numbered version "<12-digit number>-<base name>" in the same directory, so that readers take
/// the closed versions in order. Every output operation reaches the file at once and a version
/// is on disk before it gets its name; an existing version is never replaced. A stream and its
/// copies (which share the open file) belong to one thread.
class CVersionedFileStream {
public:
    using StreamPtr =
        CGeneralPtr<std::ofstream, CSTOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy>;

    /// Touches no file. The base and working names are plain names inside the directory.
    CVersionedFileStream(CMasterController* controller, const std::string& directory,
                         const std::string& baseName, const std::string& workingName);
    CVersionedFileStream(const CVersionedFileStream& other) = default;
    CVersionedFileStream& operator=(const CVersionedFileStream& other) = default;
    /// Closes the file when the last copy goes; does not rotate.
    virtual ~CVersionedFileStream();

    /// The working file's stream, opened through reopen when there is none.
    std::ofstream& stream();
    /// Closes and numbers the working file. The result: the version plus 1 when the file took
    /// its number; the number it took instead when its own was taken; the version unchanged when
    /// nothing was numbered; -1 when it could not be renamed (it then stays in place).
    int32_t rotate();
    /// The same as rotate.
    int32_t close() { return _rotate(); }
    /// The rotation itself, as rotate.
    int32_t _rotate();
    /// Rotates, then opens the working file for appending.
    void reopen();

    /// The number the working file gets at its next rotation; -1 before the first open.
    int32_t version() const { return _version; }
    std::string workingPath() const;
    std::string versionPath(int32_t version) const;

private:
    int32_t _closeAndNumber();
    void _log(const char* format, const std::string& first, int32_t code,
              const std::string& second = std::string());
    /// Throws unless the name is a plain file name: no separator, not "." or "..".
    void _checkName(const std::string& name);

    CMasterController* _controller;
    std::string _workingName;
    CVersionStat _versions;
    int32_t _version = -1;
    StreamPtr _stream;
};

} // namespace qel
