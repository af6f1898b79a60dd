// host/CHostRecordsReader.h
#pragma once
#include "class_a/standard/CFileReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::host {

/// Reads a file of change records (records separated by blank lines) one record at a time and
/// hands each to the subclass, with the line it begins on (recordLine). A record is held only
/// up to maxRecordBytes of its text (its trimmed lines, each with its line feed): a longer one
/// is refused before the rest of it is read, and a comment line is passed over without being
/// kept. Needs nothing but the file: what a record means is the subclass's.
class CHostRecordsReader : public CFileReader {
public:
    /// The most bytes a records file may hold.
    static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

    /// What _read refuses before it reads the file: no regular file, or one longer than
    /// kMaxFileBytes.
    static void check(const std::string& path);
    /// The most bytes of record text one record may hold.
    virtual size_t maxRecordBytes() const = 0;

protected:
    /// Checks and reads the file, record by record; a refusal is a CException naming the line
    /// of the refused record.
    void _read(const std::string& path);
    /// The line the record handed last begins on: the first of it that is no comment.
    uint32_t recordLine() const { return _start; }
    /// Counts the line, and reads it as _readBounded does with the room the record leaves.
    bool _readLine(std::istream& in, std::string& line, const std::string& record) override;
    /// Throws the refusal of the record at the line, for the reason.
    [[noreturn]] void _refuse(uint32_t line, const std::string& reason) const;
    /// Why a record longer than maxRecordBytes is refused.
    virtual std::string _longRecordReason() const = 0;

private:
    [[noreturn]] void _refuseLong() const;
    /// Reads one line, trimmed, into line: false, having read it to its end without keeping
    /// it, for a comment line or a failed read; throws when its text would pass room bytes.
    bool _readBounded(std::istream& in, std::string& line, size_t room) const;

    uint32_t _linesRead = 0;
    uint32_t _start = 0;
};

} // namespace qel::host
