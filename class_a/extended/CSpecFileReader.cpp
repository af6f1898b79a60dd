// class_a/extended/CSpecFileReader.cpp
#include "class_a/extended/CSpecFileReader.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CDirEnt.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStat.h"
#include "class_a/standard/qel_text.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <list>
#include <sys/stat.h>

namespace qel {

namespace {

// Whether a resolved path is the resolved folder or lies below it.
bool liesInside(const std::string& folder, const std::string& path) {
    if (path == folder)
        return true;
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// An include item may only name something below the including file's folder.
bool leavesFolder(const std::string& item) {
    if (!item.empty() && (item[0] == '/' || item[0] == '\\'))
        return true;
    size_t start = 0;
    while (start <= item.size()) {
        const size_t end = item.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? item.size() : end;
        if (item.compare(start, stop - start, "..") == 0)
            return true;
        start = stop + 1;
    }
    return false;
}

// Keeps a file on the list of files being read while it is read.
class ReadingGuard {
public:
    ReadingGuard(std::vector<std::string>& reading, const std::string& path) : _reading(reading) {
        _reading.push_back(path);
    }
    ~ReadingGuard() { _reading.pop_back(); }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

private:
    std::vector<std::string>& _reading;
};

} // namespace

CSpecFileReader::CSpecFileReader(CMasterController* controller, const std::string& includePattern)
    : _controller(controller), _header(false), _includePattern(includePattern) {}

CSpecFileReader::~CSpecFileReader() = default;

void CSpecFileReader::execute(const std::string& directory, const std::string& file) {
    setDirectory(directory);
    _reading.clear();
    _read.clear();
    _filesRead = 0;
    _bytesRead = 0;
    _readFile(directory, file, false);
}

void CSpecFileReader::_readFile(std::string directory, std::string fileName, bool nested) {
    if (!nested)
        _header.clear();
    const std::string path = _fullPath(directory, fileName);
    if (_filesRead >= kMaxFiles)
        QEL_THROW(CException, "CSpecFileReader::_readFile",
                  CMessage("Cannot open spec file '%1'.") << path,
                  CMessage("One read may take at most %1 spec files.") << kMaxFiles);

    // Read whole, so that a FIFO or a device is refused instead of waited on, and so that the
    // bytes of one read are bounded.
    std::string content;
    const int32_t code = platform::readRegularFile(path, content, kMaxBytes - _bytesRead);
    if (code == EFBIG)
        QEL_THROW(CException, "CSpecFileReader::_readFile",
                  CMessage("Cannot open spec file '%1'.") << path,
                  CMessage("One read may take at most %1 bytes of spec files.") << kMaxBytes);
    if (code == EINVAL)
        QEL_THROW(CException, "CSpecFileReader::_readFile",
                  CMessage("Cannot open spec file '%1'.") << path,
                  CMessage("Not a regular file."));
    if (code != 0)
        QEL_THROW_SYSTEM(CException, "CSpecFileReader::_readFile",
                         CMessage("Cannot open spec file '%1'.") << path, code);
    ++_filesRead;
    _bytesRead += content.size();
    const std::string resolved = platform::resolvedPath(path);
    _read.insert(resolved);
    ReadingGuard guard(_reading, resolved);
    std::istringstream in(std::move(content));

    CStringMap header(false);
    bool first = true;
    uint32_t lines = 0;
    std::string record;
    while (in.good()) {
        errno = 0;
        lines += readRecord(in, record);
        if (in.bad()) {
            // A failed read must not pass for the end of the file.
            const int32_t readError = errno != 0 ? errno : EIO;
            QEL_THROW_SYSTEM(CException, "CSpecFileReader::_readFile",
                             CMessage("Cannot read spec file '%1'.") << path, readError);
        }
        if (first) {
            first = false;
            header.assign(record);
            if (header.exists("include"))
                _include(directory, fileName, path, header);
            continue;
        }
        if (record.empty())
            continue;
        try {
            _processRecord(record, lines);
        } catch (CException& e) {
            if (_controller != nullptr)
                e.report(_controller->exceptionFacade());
            // The published error catalogue gives this method text.
            QEL_THROW(CException, "CSpecFileReader::execute",
                      CMessage("Error processing spec file %1 at line %2.") << path << lines,
                      CMessage("Invalid record format."));
        }
    }
    if (!nested) {
        _header = header;
        // The published error catalogue gives this method text.
        if (!_header.exists("spec_name"))
            QEL_THROW(CException, "CSpecFileReader::execute",
                      CMessage("File %1 is not a valid spec file.") << path,
                      CMessage("Missing header key 'spec_name'."));
    }
}

void CSpecFileReader::_include(const std::string& directory, const std::string& fileName,
                               const std::string& path, const CStringMap& header) {
    std::string list = header.get("include");
    // Links are followed, so what an item names must lie in the folder once resolved.
    const std::string folder = platform::resolvedPath(directory);
    std::string item;
    while (qel_text::token(list, ',', item)) {
        qel_text::trimLeftAny(item, " \"");
        qel_text::trimRightAny(item, " \"");
        if (item == fileName) {
            _log(CException::Warning,
                 CMessage("Include directive for file %1 in spec file %2 is recursive.")
                     << item << path);
            continue;
        }
        const std::string itemPath = directory + "/" + item;
        if (leavesFolder(item))
            _refuseEscape(itemPath);
        _confine(folder, itemPath);
        if (CStat::isDirectory(itemPath)) {
            std::list<CDirEnt> entries;
            CStat::findFiles(itemPath, _includePattern, entries);
            for (const CDirEnt& entry : entries)
                _includeEntry(folder, itemPath, entry.name(), path);
        } else {
            _includeEntry(folder, directory, item, path);
        }
    }
}

void CSpecFileReader::_refuseEscape(const std::string& itemPath) {
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CSpecFileReader::_readFile",
              CMessage("Cannot open spec file '%1'.") << itemPath,
              CMessage("Included path leaves the spec file's folder."));
}

void CSpecFileReader::_confine(const std::string& folder, const std::string& itemPath) {
    // What is not there fails when it is opened, with the system's reason.
    if (CStat::exists(itemPath) && !liesInside(folder, platform::resolvedPath(itemPath)))
        _refuseEscape(itemPath);
}

void CSpecFileReader::_includeEntry(const std::string& folder, const std::string& base,
                                    const std::string& name, const std::string& path) {
    const std::string fullPath = _fullPath(base, name);
    _confine(folder, fullPath);
    // A file that is already being read would include itself again without end.
    const std::string target = platform::resolvedPath(fullPath);
    if (std::find(_reading.begin(), _reading.end(), target) != _reading.end()) {
        _log(CException::Warning,
             CMessage("Include directive for file %1 in spec file %2 is recursive.")
                 << name << path);
        return;
    }
    // Reached again by another path (a diamond of includes): its records are in already.
    if (_read.count(target) != 0) {
        _log(CException::Debug,
             CMessage("File %1 in spec file %2 is read already.") << name << path);
        return;
    }
    _log(CException::Debug, CMessage("Including file %1 in spec file %2.") << name << path);
    _readFile(base, name, true);
}

void CSpecFileReader::_log(int level, const CMessage& message) {
    if (_controller != nullptr && _controller->logger() != nullptr)
        _controller->logger()->log(level, message, 0);
}

} // namespace qel
