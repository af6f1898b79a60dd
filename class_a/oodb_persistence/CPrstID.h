// class_a/oodb_persistence/CPrstID.h
#pragma once
#include "class_a/oodb_persistence/CPrstSimpleID.h"

#include <cstdint>
#include <map>
#include <string>

namespace qel {

class CDBRecordBatch;

/// The identity of a persistent object: its class name, whether the class spans several class
/// levels, the top-level simple id and one simple id per further level, keyed by prototype. A
/// prototype occurs at most once: as the top level's or as one key of the levels.
class CPrstID {
public:
    using Levels = std::map<std::string, CPrstSimpleID>;

    /// Empty name, one level, a default top-level simple id.
    CPrstID();
    CPrstID(const std::string& name, uint8_t multiLevel, const CPrstSimpleID& simpleID);
    CPrstID(const CPrstID& other) = default;
    CPrstID(CPrstID&& other) noexcept = default;
    /// Member by member, so that the strings and levels held keep their storage.
    CPrstID& operator=(const CPrstID& other);
    CPrstID& operator=(CPrstID&& other) noexcept;
    virtual ~CPrstID();

    void swap(CPrstID& other) noexcept;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    bool isMultiLevel() const { return _multiLevel != 0; }
    void setMultiLevel(bool multiLevel) { _multiLevel = multiLevel ? 1 : 0; }
    CPrstSimpleID& simpleID() { return _simpleID; }
    const CPrstSimpleID& simpleID() const { return _simpleID; }

    /// The simple id of the level with that prototype; never inserts, throws when absent.
    CPrstSimpleID& operator[](const std::string& prototype);
    const CPrstSimpleID& operator[](const std::string& prototype) const;
    bool hasPrototype(const std::string& prototype) const;
    /// True when the top level and every further level hold a record.
    bool hasAllRecords() const;
    /// The record of the level with that prototype; empty when there is none.
    CDBClonePtr recordOf(const std::string& prototype) const;
    /// Adds a further level unless the prototype is the top level's or already present.
    void addLevel(const std::string& prototype, const CPrstSimpleID& simpleID);
    /// Puts each record of the batch on the level of its prototype, replacing what was there.
    void assignRecords(const CDBRecordBatch& batch);

    /// Name "undefined", one level, default top-level simple id, no further levels.
    void reset();
    /// Same name, top-level simple id and level flag; further levels are not compared.
    bool equal(const CPrstID& other) const;

    Levels::iterator begin() { return _levels.begin(); }
    Levels::iterator end() { return _levels.end(); }
    Levels::const_iterator begin() const { return _levels.begin(); }
    Levels::const_iterator end() const { return _levels.end(); }
    const Levels& levels() const { return _levels; }

private:
    /// The level with that prototype, or null.
    const CPrstSimpleID* _find(const std::string& prototype) const;
    [[noreturn]] void _noSuchPrototype(const std::string& prototype, int32_t line) const;

    std::string _name;
    uint8_t _multiLevel = 0;
    CPrstSimpleID _simpleID;
    Levels _levels;
};

} // namespace qel
