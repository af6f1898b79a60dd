// class_a/extended/CSpecFileReader.h
#pragma once
#include "class_a/standard/CFileReader.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

/// Reads spec files: a header record that must name the file ("spec_name") and may list files
/// or folders to include ("include"), then records handed one by one to the subclass.
/// Included paths stay inside the including file's folder, also where symbolic links lead; a
/// file that is already being read, or was read before in the same read, is not read again.
/// Spec files must be regular files; one read takes at most kMaxFiles files and kMaxBytes bytes.
class CSpecFileReader : public CFileReader {
public:
    static constexpr uint32_t kMaxFiles = 1000;
    static constexpr uint64_t kMaxBytes = 64ull * 1024 * 1024;

    /// The pattern selects the files of an included folder.
    CSpecFileReader(CMasterController* controller, const std::string& includePattern);
    ~CSpecFileReader() override;

    void execute(const std::string& directory, const std::string& file) override;
    virtual void _readFile(std::string directory, std::string fileName, bool nested);

    /// The header of the last top-level file read.
    const CStringMap& header() const { return _header; }
    CMasterController* controller() const { return _controller; }

private:
    void _include(const std::string& directory, const std::string& fileName,
                  const std::string& path, const CStringMap& header);
    /// folder is the including file's folder, resolved; every include must lie inside it.
    void _includeEntry(const std::string& folder, const std::string& base, const std::string& name,
                       const std::string& path);
    /// Refuses an existing path whose resolved form lies outside the resolved folder.
    void _confine(const std::string& folder, const std::string& itemPath);
    [[noreturn]] void _refuseEscape(const std::string& itemPath);
    void _log(int level, const CMessage& message);

    CMasterController* _controller;
    CStringMap _header;
    std::string _includePattern;
    /// Resolved paths of the files being read, outermost first.
    std::vector<std::string> _reading;
    /// Resolved paths of every file read since execute began.
    std::set<std::string> _read;
    uint32_t _filesRead = 0;
    uint64_t _bytesRead = 0;
};

} // namespace qel
