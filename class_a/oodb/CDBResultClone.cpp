// class_a/oodb/CDBResultClone.cpp
#include "class_a/oodb/CDBResultClone.h"

#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/CDBResultPrototype.h"

#include "class_a/standard/CNumberConversion.h"

#include <charconv>

namespace qel {

// Implements a record as a map of column texts with a primary key, a deletion mark, optional large
// blobs and a count of its holders. A record made from a prototype starts with the prototype's
// pairs, table name and session. When the last reference goes, release takes the record out of the
// prototype's cache, offers it back to the prototype or deletes it; renew prepares a record that
// was given back for its next use. The prototype and session are plain pointers that the record
// does not own, so a prototype must outlive the records that still point to it.
CDBResultClone::CDBResultClone(CDBResultPrototype* prototype, bool refreshable,
                               std::unique_ptr<CDBLargeBlobMap> largeBlobs)
    : CDBStringMap(prototype != nullptr ? prototype->tableName() : std::string()),
      _prototype(prototype), _session(prototype != nullptr ? prototype->session() : nullptr),
      _largeBlobs(std::move(largeBlobs)), _foreignKeys(std::make_unique<CDBForeignKeyMap>()),
      _refreshable(refreshable) {
    if (prototype != nullptr)
        CStringMap::operator=(*prototype);
}

// Sets no prototype, so release deletes such a record directly unless renew has given it one.
CDBResultClone::CDBResultClone(const std::string& tableName, CDBBaseSession* session,
                               std::unique_ptr<CDBLargeBlobMap> largeBlobs)
    : CDBStringMap(tableName), _session(session), _largeBlobs(std::move(largeBlobs)),
      _foreignKeys(std::make_unique<CDBForeignKeyMap>()) {}

// Makes no foreign-key map and copies nothing from the prototype, which may even be this same
// object; release checks for that case.
CDBResultClone::CDBResultClone(CDBResultPrototype* prototype) : _prototype(prototype) {}

// Blobs and foreign keys are copied in depth, so the two records can change apart. The holder
// count and the reserved key are not taken over, because they belong to the other object.
CDBResultClone::CDBResultClone(const CDBResultClone& other)
    : CDBStringMap(other), _deleted(other._deleted), _prototype(other._prototype),
      _session(other._session),
      _largeBlobs(other._largeBlobs ? other._largeBlobs->clone() : nullptr),
      _foreignKeys(other._foreignKeys ? std::make_unique<CDBForeignKeyMap>(*other._foreignKeys)
                                      : nullptr),
      _refreshable(other._refreshable) {}

CDBResultClone::~CDBResultClone() {
    _prototype = nullptr;
}

namespace {

// A key of up to nine plain digits (the usual form) is read here; anything else takes the
// strict conversion, which also gives its failures.
bool plainKey(const std::string& text, uint32_t& key) {
    // Nine digits reach 999999999 at most, which fits in 32 bits; ten could overflow.
    if (text.size() > 9)
        return false;
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "407" builds up as 4, 40, 407. An empty text skips the loop and gives key 0, so such a
        // record counts as new.
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    key = value;
    return true;
}

} // namespace

uint32_t CDBResultClone::primaryKey() const {
    const std::string& text = get(keyColumn());
    uint32_t key = 0;
    if (plainKey(text, key))
        return key;
    return CNumberConversion::toULong(text, 10);
}

void CDBResultClone::setPrimaryKey(uint32_t key) {
    setULong(keyColumn(), key);
}

void CDBResultClone::clearPrimaryKey() {
    // Zero is the key that isNew looks for, so the record counts as new afterwards.
    setPrimaryKey(0);
}

bool CDBResultClone::isNew() const {
    return primaryKey() == 0;
}

const std::string& CDBResultClone::keyColumn() {
    static const std::string pk = "PK";
    return pk;
}

// Also marks the record modified, so the deletion shows as a change.
void CDBResultClone::markDeleted() {
    _deleted = true;
    setModified(true);
}

void CDBResultClone::unmarkDeleted() {
    _deleted = false;
    // Taking the mark back is a change of its own; an earlier unmodified state is not restored.
    setModified(true);
}

// The former map is destroyed. Null is allowed: copying passes it on and renew makes a new map.
void CDBResultClone::setForeignKeys(std::unique_ptr<CDBForeignKeyMap> keys) {
    _foreignKeys = std::move(keys);
}

// Reads the key without throwing, as release needs, where primaryKey could fail. A missing, empty,
// malformed or zero key gives false, and key is then left alone.
bool CDBResultClone::_cacheKey(int32_t& key) const noexcept {
    const auto it = find(keyColumn());
    if (it == end() || it->second.empty())
        return false;
    const std::string& text = it->second;
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops at the x and is refused.
    if (error != std::errc() || stop != text.data() + text.size() || value == 0)
        return false;
    // Keys above the signed range wrap as in the cache lookup: 4294967295 becomes -1.
    key = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

[[gnu::hot]] int32_t CDBResultClone::release() {
    if (--_refCount > 0)
        return _refCount;
    int32_t key = 0;
    // While the prototype's cache holds anything, the record is not offered back, and it leaves
    // the cache just when the entry under its key is this very object. A record that is its own
    // prototype skips both paths.
    if (_prototype != nullptr && _prototype != this && !_prototype->cacheEmpty()) {
        if (_cacheKey(key) && _prototype->cachedRecordRaw(key) == this) {
            // The cache's own holder brings the count back to 1 instead of deleting twice.
            _refCount = 2;
            _prototype->uncache(key);
        }
    } else if (_prototype != nullptr && _prototype != this && _prototype->takeBack(this)) {
        // The prototype has kept the record for reuse, so it must not be deleted here.
        return 0;
    }
    delete this;
    return 0;
}

// Brings a used record to the state of a new one with no holders. The column pairs are not touched
// here, so replacing them is left to the caller.
[[gnu::hot]] void CDBResultClone::renew(CDBResultPrototype* prototype, bool refreshable) {
    // A record given back has let go of its large blobs and kept its foreign-key map.
    if (_largeBlobs) [[unlikely]]
        _largeBlobs.reset();
    if (!_foreignKeys) [[unlikely]]
        _foreignKeys = std::make_unique<CDBForeignKeyMap>();
    _deleted = false;
    _reservedKey = 0;
    _prototype = prototype;
    _refCount = 0;
    _refreshable = refreshable;
    setModified(false);
    setLoaded(false);
    if (prototype == nullptr) [[unlikely]] {
        _session = nullptr;
        setTableName(std::string());
        // The separator and escape character as the constructor sets them; the pairs stay.
        static const CStringMap plain(false);
        copyFormat(plain);
        return;
    }
    _session = prototype->session();
    // Made again for the prototype it came from, as a rule: the name is the same.
    if (tableName() != prototype->tableName()) [[unlikely]]
        setTableName(prototype->tableName());
    // Takes over the prototype's separator and escape character, without its pairs.
    copyFormat(*prototype);
}

bool CDBResultClone::refreshFrom(const CDBResultClone& other) {
    assign(other);
    // The flags are set after the assignment, so they hold whatever assign did to them: the record
    // counts as modified, and as loaded just when the other one is.
    setModified(true);
    setLoaded(other.isLoaded());
    return true;
}

} // namespace qel
