// class_a/security/CAccessRights.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// What a holder may do with a table or a record: the bits read 1, write 2, execute 4 and
/// create 8 (15 is all rights). Other bits are kept but have no name.
class CAccessRights {
public:
    enum Bits : int32_t { None = 0, Read = 1, Write = 2, Execute = 4, Create = 8, All = 15 };

    explicit CAccessRights(int32_t bits) : _rights(bits) {}
    CAccessRights(const CAccessRights&) = default;
    CAccessRights& operator=(const CAccessRights&) = default;
    virtual ~CAccessRights() = default;

    int32_t value() const { return _rights; }
    int32_t& value() { return _rights; }
    void set(int32_t bits) { _rights = bits; }
    CAccessRights& operator=(int32_t bits) {
        _rights = bits;
        return *this;
    }
    void add(int32_t bits) { _rights |= bits; }
    void add(const CAccessRights& other) { _rights |= other._rights; }
    void remove(int32_t bits) { _rights &= ~bits; }
    void remove(const CAccessRights& other) { _rights &= ~other._rights; }
    void clear() { _rights = 0; }

    /// Any-of: true when the requested and the held bits share at least one bit. A request of 0
    /// asks whether nothing is held: true only for a value of 0. Code that needs every one of
    /// several rights must not use this; it uses the all-of test, CTableRightsEntry::includes
    /// for a table, or (held & wanted) == wanted on values.
    bool allows(int32_t bits) const { return bits == 0 ? _rights == 0 : (_rights & bits) != 0; }

    /// ORs in the rights named by a comma list ("read, write", "*"); the value is not cleared.
    /// Items lose leading blanks only and match names without regard to case; "none" ends the
    /// list; unknown items are skipped.
    void fromString(const std::string& text);
    /// "none" for 0, else the names of the set bits in the order read, write, execute, create,
    /// joined by ",".
    std::string toString() const;

    CAccessRights& operator|=(const CAccessRights& other) {
        _rights |= other._rights;
        return *this;
    }
    CAccessRights& operator&=(const CAccessRights& other) {
        _rights &= other._rights;
        return *this;
    }
    CAccessRights operator|(const CAccessRights& other) const {
        return CAccessRights(_rights | other._rights);
    }
    CAccessRights operator&(const CAccessRights& other) const {
        return CAccessRights(_rights & other._rights);
    }

private:
    int32_t _rights;
};

} // namespace qel
