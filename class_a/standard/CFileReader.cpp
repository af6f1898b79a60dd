// class_a/standard/CFileReader.cpp
#include "class_a/standard/CFileReader.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/qel_text.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace qel {

CFileReader::CFileReader() : _commentChars("#") {}

CFileReader::CFileReader(const CFileReader& other)
    : _filePath(other._filePath), _directory(other._directory), _cancelled(other._cancelled.load()),
      _commentChars(other._commentChars) {}

CFileReader& CFileReader::operator=(const CFileReader& other) {
    _filePath = other._filePath;
    _directory = other._directory;
    _cancelled.store(other._cancelled.load());
    _commentChars = other._commentChars;
    return *this;
}

CFileReader::~CFileReader() = default;

std::string CFileReader::_fullPath(std::string directory, std::string name) {
    qel_text::trimRightAny(directory, "\\ /");
    qel_text::trimLeftAny(name, " ");
    if (name.size() >= 2 && (name[0] == '/' || name[0] == '\\'))
        return name;
    qel_text::trimLeftAny(name, "\\/");
    return directory + '/' + name;
}

void CFileReader::execute(const std::string& directory, const std::string& file) {
    _directory = directory;
    _filePath = _fullPath(directory, file);

    std::ifstream in;
    errno = 0;
    in.open(_filePath, std::ios::in | std::ios::binary);
    int32_t code = 0;
    struct stat st;
    if (!in.is_open())
        code = errno != 0 ? errno : ENOENT;
    else if (::stat(_filePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        code = EISDIR; // opens, but every read would fail
    if (code != 0)
        QEL_THROW_SYSTEM(qel::CException, "CFileReader::execute",
                         qel::CMessage("Cannot open file '%1'.") << _filePath, code);

    std::string record;
    begin();
    uint32_t line = 0;
    while (in.good()) {
        errno = 0;
        line += readRecord(in, record);
        if (in.bad()) {
            // A failed read must not pass for the end of the file.
            const int32_t readError = errno != 0 ? errno : EIO;
            abort();
            QEL_THROW_SYSTEM(qel::CException, "CFileReader::execute",
                             qel::CMessage("Cannot read file '%1'.") << _filePath, readError);
        }
        if (!record.empty()) {
            try {
                _processRecord(record, line);
            } catch (qel::CException&) {
                abort();
                throw;
            }
        }
        if (_cancelled.load())
            break;
    }
    if (_cancelled.load())
        abort();
    else
        end();
}

uint32_t CFileReader::readRecord(std::istream& in, std::string& record) {
    record.clear();
    uint32_t count = 0;
    std::string line;
    for (;;) {
        ++count;
        if (_readLine(in, line, record)) {
            if (line.empty())
                break;
            record += line;
            record += '\n';
        }
        // Also ends on a failed stream, so that a comment as the last line cannot loop.
        if (!in.good())
            break;
    }
    return count;
}

bool CFileReader::_readLine(std::istream& in, std::string& line, const std::string&) {
    line.clear(); // getline leaves the text alone on a stream that has failed
    std::getline(in, line);
    qel_text::trimLeftAny(line, " \t");
    if (!line.empty() && qel_text::isOneOf(line[0], _commentChars))
        return false;
    qel_text::trimRightAny(line, " \r\n\t");
    return true;
}

} // namespace qel
