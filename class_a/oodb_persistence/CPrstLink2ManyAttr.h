// class_a/oodb_persistence/CPrstLink2ManyAttr.h
#pragma once
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstFKAttr.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstLink2Many.h"
#include "class_a/oodb_persistence/CPrstLinkIterator.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUtil.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <cctype>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace qel {

/// A collection of references from an owner of SRC_CLASS to objects of REF_CLASS, one link
/// row per element in a link table of its own. The rows are read on the first use after the
/// owner was loaded, merged on the owner's refresh and read anew on its rollback; new rows are
/// written, and removed ones deleted, by the owner's commit. The attribute's own value is the
/// key of the last row (-1 for none); the owner's record also gets the row selection text
/// under the column name followed by "_SC" (a record text; it is never run as SQL). Links are
/// made only for an owner that is stored: its key is what the rows refer to. Column and table
/// names are checked to be plain SQL names. The ordered, by-name and bidirectional forms
/// derive from it and keep their elements in caches of their own. One thread.
template <class SRC_CLASS, class REF_CLASS>
class CPrstLink2ManyAttr : public CPrstFKAttr<SRC_CLASS, REF_CLASS> {
    using FK = CPrstFKAttr<SRC_CLASS, REF_CLASS>;

public:
    using Link = CPrstLink2Many<SRC_CLASS, REF_CLASS>;
    using RowPtr = CPrstUserClassPtr<Link>;
    using ElementPtr = CPrstUserClassPtr<REF_CLASS>;
    using Cache = std::deque<RowPtr>;
    using Util = CPrstUtil<SRC_CLASS, REF_CLASS, Link, CPrstLink2ManyAttr>;

    /// What the iterator reads of a cache entry.
    template <class L>
    struct IteratorColl {
        using Container = std::deque<CPrstUserClassPtr<L>>;
        static CPrstUserClassPtr<L> rowPtr(const CPrstUserClassPtr<L>& row) { return row; }
        static ElementPtr element(const CPrstUserClassPtr<L>& row) { return row->_refPtr(); }
    };
    using Iterator = CPrstLinkIterator<Link, IteratorColl<Link>>;

    CPrstLink2ManyAttr(const std::string& column, const std::string& table, const CPrstID& linkID,
                       SRC_CLASS* owner, const std::string& linkTable,
                       const std::string& extraWhere);
    CPrstLink2ManyAttr(const CPrstLink2ManyAttr& other, SRC_CLASS* owner);
    CPrstLink2ManyAttr& operator=(const CPrstLink2ManyAttr& other);
    ~CPrstLink2ManyAttr() override;

    void setOwnsElements(bool owns) { _ownsElements = owns; }
    bool ownsElements() const { return _ownsElements; }
    int32_t loadState() const { return _loadState; }
    const CPrstID& linkID() const { return _linkID; }
    const std::string& extraWhere() const { return _extraWhere; }
    const std::string& linkTable() const { return _linkTable; }
    SRC_CLASS* source() const { return _src; }

    // The owner's hooks.
    void commit(int32_t a, int32_t b) override;
    void beforeWrite(int32_t b) override { preCommit(b); }
    void afterWrite(int32_t a, int32_t b) override { afterCommitLinks(a, b); }
    void afterCommit(int32_t, int32_t) override {}
    virtual void preCommit(int32_t b) { _util->commitRemoved(_removed, 2, b); }
    virtual void afterCommitLinks(int32_t a, int32_t b) { _util->commitLinks(_cache(), a, b); }
    void refresh(int32_t a, int32_t b) override;
    void rollback(int32_t a, int32_t b) override;
    /// 3 after post-construction (pending), 0 after refresh (merge), 1 and 2 after rollback
    /// (rebuild), 4 on first use (merge when dirty, else rebuild).
    void load(int32_t mode, int32_t argument) override;
    std::string describe() const override;
    std::string describeKeys() const;
    /// Every element leaves with its row deleted at the owner's next commit; an owned element
    /// is removed (once).
    void remove() override;
    void addConstraint(std::string& where) override;

    // The unordered collection.
    virtual ElementPtr pop_back(bool remove);
    virtual ElementPtr pop_front(bool remove);
    virtual ElementPtr back();
    virtual ElementPtr front();
    virtual void push_back(REF_CLASS* object);
    virtual void push_back(ElementPtr element);
    /// The element at a position, counted from 0.
    virtual ElementPtr operator[](int32_t index);
    virtual size_t size() { return _cache().size(); }
    /// The selection of the rows as a where text; only attributes with an extra condition
    /// select by it.
    virtual std::string _whereClause() const;
    virtual CStringMap _selectArgs() const;
    virtual std::string _selectTag() const { return CPrstNames::link2ManySrcRefName(); }
    /// Collections are never set from a text.
    virtual void string(const std::string&);
    virtual std::string describeEntries();
    virtual void _resetUtil() { _util->reset(_linkCache, _removed); }
    virtual void _load(int32_t);
    /// Removes an owned element with the row when cascading (once: a removed one stays so).
    virtual void _commitElement(ElementPtr element, bool remove);

    /// The cache, read first when a load is pending.
    Cache& _cache();
    Iterator begin() { return Iterator(_cache(), 0); }
    Iterator end() { return Iterator(_cache(), static_cast<int32_t>(_cache().size())); }
    /// Takes the row at the position out; the value stays.
    ElementPtr erase(typename Cache::iterator position, bool remove);
    void _updateKey() { this->value(_linkCache.empty() ? -1 : _linkCache.back()->primaryKey()); }
    const Cache& removedRows() const { return _removed; }

protected:
    /// Links refer to the owner's key: an owner that is not stored yet has none.
    void _requireStoredOwner(const char* method) const;
    int32_t _ownerKey() const { return this->owner()->id().simpleID().pk(); }
    void _setLoadState(int32_t state) { _loadState = state; }
    /// A pointer made before its object was first stored still names key -1; the row refers
    /// to the key the object has now.
    template <class P, class O>
    static void _syncKey(P& pointer, const O& object);
    /// The key of a row, -1 for an empty pointer.
    template <class P>
    static int32_t _keyOf(const P& row) {
        return row.get() != nullptr ? row.get()->primaryKey() : -1;
    }
    /// True when a loaded row is to be taken: no cached row has its identity, or the one that
    /// has is unchanged and leaves (without deleting anything).
    template <class C, class P, class ERASE>
    bool _mergeWith(C& cache, const P& loaded, ERASE erase);
    void _writeSelectText(const std::string& column);
    void _readSelectText();
    /// A reset in a destructor must not throw.
    void _resetQuietly() noexcept;

    SRC_CLASS* _src;

private:
    bool _mergeCheck(const RowPtr& loaded) {
        return _mergeWith(_linkCache, loaded,
                          [this](typename Cache::iterator it) { erase(it, false); });
    }
    /// Column and table names reach SQL texts: plain names only.
    void _checkName(const std::string& name) const {
        bool valid = !name.empty() &&
                     (std::isalpha(static_cast<unsigned char>(name[0])) != 0 || name[0] == '_');
        for (const char c : name)
            valid = valid && (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_');
        if (!valid)
            QEL_THROW(CPrstException<3>,
                      "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::CPrstLink2ManyAttr",
                      CMessage("Cannot use '%1' as a link column or table name.") << name,
                      CMessage("A name is a letter or '_' followed by letters, digits and '_'."));
    }

    Cache _linkCache;
    Cache _removed;
    CPrstID _linkID;
    std::string _extraWhere;
    std::unique_ptr<Util> _util;
    std::string _linkTable;
    int32_t _loadState = 0;
    bool _ownsElements = false;
};

// Member templates stay here: an explicit instantiation of the class leaves them out, and the
// derived links call them from their own inline members.
template <class SRC_CLASS, class REF_CLASS>
template <class P, class O>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_syncKey(P& pointer, const O& object) {
    const int32_t key = object.id().simpleID().pk();
    if (pointer.id().simpleID().pk() != key)
        pointer.setKey(key);
}

template <class SRC_CLASS, class REF_CLASS>
template <class C, class P, class ERASE>
bool CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_mergeWith(C& cache, const P& loaded, ERASE erase) {
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        auto& cached = prstRowOf(*it);
        if (cached.get() == nullptr || !cached->id().equal(loaded->id()))
            continue;
        if (cached->needsCommit())
            return false;
        ElementPtr element = cached->_refPtr();
        if (element.get() != nullptr && element.get()->needsCommit())
            return false;
        erase(it);
        return true;
    }
    return true;
}

} // namespace qel
