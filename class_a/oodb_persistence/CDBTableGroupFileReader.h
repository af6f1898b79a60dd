// class_a/oodb_persistence/CDBTableGroupFileReader.h
#pragma once
#include "class_a/extended/CSpecFileReader.h"
#include "class_a/oodb_persistence/CDBTableGroupSpec.h"

#include <cstdint>
#include <map>
#include <string>

namespace qel {

class CMasterController;

/// The table-group catalogue: a spec file (with its "*.inc" includes) of one record per group
/// of tables that named statements are written for. Filled once, then only read.
class CDBTableGroupFileReader : public CSpecFileReader {
public:
    using Groups = std::map<std::string, CDBTableGroupSpec>;

    explicit CDBTableGroupFileReader(CMasterController* controller);
    ~CDBTableGroupFileReader() override;

    bool hasGroup(const std::string& name) const { return _groups.count(name) != 0; }
    /// The group of exactly that name; it stays valid as long as the reader.
    const CDBTableGroupSpec& find(const std::string& name) const;
    const Groups& groups() const { return _groups; }

protected:
    void _processRecord(const std::string& record, uint32_t line) override;

private:
    Groups _groups;
};

} // namespace qel
