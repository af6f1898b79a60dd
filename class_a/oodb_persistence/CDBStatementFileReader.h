// class_a/oodb_persistence/CDBStatementFileReader.h
#pragma once
#include "class_a/extended/CSpecFileReader.h"
#include "class_a/oodb_persistence/CDBStatementSpec.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qel {

class CMasterController;

/// The SQL statement catalogue: a spec file (with its "*.inc" includes) of one record per named
/// statement. Cursor numbers are unique across every file of the catalogue. Filled once, then
/// only read.
class CDBStatementFileReader : public CSpecFileReader {
public:
    using Statements = std::map<std::string, CDBStatementSpec>;

    explicit CDBStatementFileReader(CMasterController* controller);
    ~CDBStatementFileReader() override;

    /// The statement of exactly that name; it stays valid as long as the reader.
    const CDBStatementSpec& find(const std::string& name) const;
    bool has(const std::string& name) const { return _statements.count(name) != 0; }

    /// Every statement, in byte order of the names.
    const Statements& statements() const { return _statements; }

    void _readFile(std::string directory, std::string fileName, bool nested) override;

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    /// Which statement took a cursor number, and in which file.
    struct CursorOwner {
        std::string statement;
        std::string file;
    };

    Statements _statements;
    std::map<uint32_t, CursorOwner> _cursors;
    /// The files being read, outermost first.
    std::vector<std::string> _files;
};

} // namespace qel
