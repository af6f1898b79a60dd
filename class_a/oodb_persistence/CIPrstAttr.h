// class_a/oodb_persistence/CIPrstAttr.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBFieldType.h"

#include <cstdint>
#include <string>

namespace qel {

/// One persistent attribute of an object: one column of one class level's table. The object
/// keeps its attributes by key and drives them through this interface on commit, refresh,
/// rollback, reload and remove; the typed, reference and link attribute templates implement
/// it. The two codes of commit, refresh, rollback and the hooks are passed through unchanged
/// from the object operation that calls them.
class CIPrstAttr {
public:
    CIPrstAttr(const std::string& typeTag, const std::string& tableName)
        : _knownTypeTag(CDBFieldType::knownTag(typeTag)),
          _ownTypeTag(_knownTypeTag != nullptr ? std::string() : typeTag), _tableName(tableName) {}
    CIPrstAttr(const CIPrstAttr&) = default;
    CIPrstAttr& operator=(const CIPrstAttr&) = delete;

    /// Stores the value into the level's record.
    virtual void commit(int32_t argument, int32_t mode) = 0;
    /// After the records were written.
    virtual void afterWrite(int32_t argument, int32_t mode) = 0;
    /// The last step of an object commit.
    virtual void afterCommit(int32_t argument, int32_t mode) = 0;
    /// Before the records are written.
    virtual void beforeWrite(int32_t mode) = 0;
    /// Leaves the owner's registry.
    virtual void unregister() = 0;
    virtual void setDirty(bool dirty) = 0;
    virtual bool isDirty() const = 0;
    /// Re-reads the value from the record unless it is dirty.
    virtual void refresh(int32_t argument, int32_t mode) = 0;
    /// Enters the owner's registry under the key of its table and column.
    virtual void registerWithOwner() = 0;
    virtual bool isRegistered() const = 0;
    /// Re-reads the value from the record and clears the dirty flag.
    virtual void rollback(int32_t argument, int32_t mode) = 0;
    /// After refresh (code 0), rollback (1) and post-construction (3); links know 2 and 4 too.
    virtual void load(int32_t code, int32_t value) = 0;
    virtual ~CIPrstAttr();
    /// The registration key: table name, "\" and column name.
    virtual std::string key() const = 0;
    virtual std::string columnName() const = 0;
    /// The value as text.
    virtual std::string text() const = 0;
    /// The owner's record of the attribute's table level.
    virtual CDBClonePtr record() const = 0;
    virtual std::string describe() const = 0;
    /// A link's one-key record text that binds "SRC_ATTR_REF" to its owner; empty otherwise.
    virtual std::string sourceRecordText() const = 0;
    virtual void setCascade(bool cascade) = 0;
    virtual bool cascade() const = 0;
    /// A second flag, where post-construction keeps the cascade flag while it refreshes.
    virtual void setFlag2(bool flag) = 0;
    virtual bool flag2() const = 0;
    /// Called when the owner is removed; reference and link attributes remove what they own.
    virtual void remove() = 0;
    virtual bool removeMode() const = 0;
    virtual void setRemoveMode(bool mode) = 0;
    /// Appends the attribute's selection constraint (after "," when the text is not empty).
    virtual void addConstraint(std::string& where) = 0;
    /// Whether a commit writes the value into the column; false for a value read from elsewhere.
    virtual bool writesColumn() const { return true; }

    /// The column's database type tag.
    const std::string& typeTag() const {
        return _knownTypeTag != nullptr ? *_knownTypeTag : _ownTypeTag;
    }
    /// The prototype (table) name of the attribute's class level.
    const std::string& tableName() const { return _tableName; }

private:
    // A field type's own tag is referred to rather than copied into every attribute.
    const std::string* _knownTypeTag;
    const std::string _ownTypeTag;
    const std::string _tableName;
};

} // namespace qel
