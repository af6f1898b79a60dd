// class_a/oodb/CDBTagSpecs.h
#pragma once
#include "class_a/oodb/CDBTagSpec.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

/// One entry of a database proxy's statement table: a name, room for one statement, the
/// proxy's running number for the entry and whether the proxy registered or opened it.
class CDBTagSpecs {
public:
    CDBTagSpecs() = default;
    CDBTagSpecs(const std::string& name, int32_t seqNr) : _name(name), _seqNr(seqNr) {}
    CDBTagSpecs(const CDBTagSpecs&) = default;
    CDBTagSpecs& operator=(const CDBTagSpecs& other);
    virtual ~CDBTagSpecs();

    /// Files a copy of the spec with its tag set to the name; an entry that holds a statement
    /// throws CDBException<16>. The entry's own name stays.
    void insert(const std::string& name, const CDBTagSpec& spec);
    /// Gives the held statement tagged with exactly this name the adapter info; otherwise
    /// throws CDBException<16> (the map is released).
    void setAdapterInfo(const std::string& name, std::unique_ptr<CDBTagSpec::AdapterInfo> info);

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const CDBTagSpec& spec() const { return _spec; }
    CDBTagSpec& spec() { return _spec; }
    int32_t seqNr() const { return _seqNr; }
    bool isPrepared() const { return _prepared; }
    void setPrepared(bool prepared) { _prepared = prepared; }

private:
    std::string _name;
    CDBTagSpec _spec;
    int32_t _seqNr = 0;
    bool _prepared = false;
};

} // namespace qel
