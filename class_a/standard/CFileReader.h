// class_a/standard/CFileReader.h
#pragma once
#include <atomic>
#include <cstdint>
#include <istream>
#include <string>

namespace qel {

/// Reads a text file as records (groups of lines ended by a blank line) and hands each to the
/// subclass; lines that begin with a comment character are skipped.
class CFileReader {
public:
    CFileReader();
    CFileReader(const CFileReader& other);
    CFileReader& operator=(const CFileReader& other);
    virtual ~CFileReader();

    /// Reads the file from begin to end, or to abort when cancelled or when a record handler
    /// throws a CException (which then goes on to the caller).
    virtual void execute(const std::string& directory, const std::string& file);

protected:
    /// record: its lines, each trimmed and ended by a line feed; line: the count of lines read
    /// from the start of the file up to the one that ended the record.
    virtual void _processRecord(const std::string& record, uint32_t line) = 0;

public:
    virtual void begin() {}
    virtual void end() {}
    virtual void abort() {}
    /// Reads the next record (empty for a blank line); returns the number of lines read.
    virtual uint32_t readRecord(std::istream& in, std::string& record);

    /// The path that execute opened last.
    std::string fileName() const { return _filePath; }
    const std::string& directory() const { return _directory; }
    void setDirectory(const std::string& directory) { _directory = directory; }
    /// May be set from another thread; execute looks at it after each record.
    bool cancelled() const { return _cancelled.load(); }
    void setCancelled(bool cancelled) { _cancelled.store(cancelled); }
    const std::string& commentChars() const { return _commentChars; }
    void addCommentChar(char c) { _commentChars += c; }

protected:
    /// Reads the next line into line, trimmed; false for a comment line. record: what the
    /// record being read holds so far.
    virtual bool _readLine(std::istream& in, std::string& line, const std::string& record);
    /// The directory and the name joined by one separator; a name of two or more characters
    /// that begins with a slash or backslash stands alone.
    static std::string _fullPath(std::string directory, std::string name);

private:
    std::string _filePath;
    std::string _directory;
    std::atomic<bool> _cancelled{false};
    std::string _commentChars;
};

} // namespace qel
