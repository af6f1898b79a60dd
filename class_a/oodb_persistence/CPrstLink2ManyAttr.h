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
    template <class L> struct IteratorColl {
        using Container = std::deque<CPrstUserClassPtr<L>>;
        static CPrstUserClassPtr<L> rowPtr(const CPrstUserClassPtr<L>& row) { return row; }
        static ElementPtr element(const CPrstUserClassPtr<L>& row) { return row->_refPtr(); }
    };
    using Iterator = CPrstLinkIterator<Link, IteratorColl<Link>>;

    CPrstLink2ManyAttr(const std::string& column, const std::string& table, const CPrstID& linkID,
                       SRC_CLASS* owner, const std::string& linkTable,
                       const std::string& extraWhere)
        : FK(column, table, owner), _src(owner), _linkID(linkID), _extraWhere(extraWhere),
          _linkTable(linkTable) {
        _checkName(column);
        _checkName(linkTable);
        _util = std::make_unique<Util>(this);
        this->value(_linkID.simpleID().pk());
    }
    CPrstLink2ManyAttr(const CPrstLink2ManyAttr& other, SRC_CLASS* owner)
        : FK(other, owner), _src(owner), _linkID(other._linkID), _extraWhere(other._extraWhere),
          _linkTable(other._linkTable), _loadState(other._loadState == 0 ? 0 : 1),
          _ownsElements(other._ownsElements), _autoLoad(other._autoLoad) {
        // The copy reads the rows of the same link on first use, as a loaded source did.
        _util = std::make_unique<Util>(this);
        this->value(_linkID.simpleID().pk());
    }
    CPrstLink2ManyAttr& operator=(const CPrstLink2ManyAttr& other) {
        if (&other == this)
            return *this;
        _linkID = other._linkID;
        _extraWhere = other._extraWhere;
        _linkTable = other._linkTable;
        _loadState = 0;
        _ownsElements = other._ownsElements;
        _autoLoad = other._autoLoad;
        this->value(_linkID.simpleID().pk());
        FK::operator=(other);
        return *this;
    }
    ~CPrstLink2ManyAttr() override {
        if (!_linkCache.empty())
            _resetQuietly();
    }

    void setOwnsElements(bool owns) { _ownsElements = owns; }
    bool ownsElements() const { return _ownsElements; }
    void setAutoLoad(bool autoLoad) { _autoLoad = autoLoad; }
    bool autoLoad() const { return _autoLoad; }
    int32_t loadState() const { return _loadState; }
    const CPrstID& linkID() const { return _linkID; }
    const std::string& extraWhere() const { return _extraWhere; }
    const std::string& linkTable() const { return _linkTable; }
    SRC_CLASS* source() const { return _src; }

    // The owner's hooks.
    void commit(int32_t a, int32_t b) override {
        this->store(a, b);
        _writeSelectText(this->columnName());
    }
    void beforeWrite(int32_t b) override { preCommit(b); }
    void afterWrite(int32_t a, int32_t b) override { afterCommitLinks(a, b); }
    void afterCommit(int32_t, int32_t) override {}
    virtual void preCommit(int32_t b) { _util->commitRemoved(_removed, 2, b); }
    virtual void afterCommitLinks(int32_t a, int32_t b) { _util->commitLinks(_cache(), a, b); }
    void refresh(int32_t a, int32_t b) override {
        _util->refreshLinks(_cache(), a, b);
        this->refreshIfClean(a, b);
        _readSelectText();
    }
    void rollback(int32_t a, int32_t b) override {
        _util->rollbackLinks(_cache(), a, b);
        this->reload(a, b);
        _readSelectText();
    }
    /// 3 after post-construction (pending), 0 after refresh (merge), 1 and 2 after rollback
    /// (rebuild), 4 on first use (merge when dirty, else rebuild).
    void load(int32_t mode, int32_t argument) override {
        if (mode == 4)
            mode = this->isDirty() ? 0 : 1;
        switch (mode) {
        case 3:
            _loadState = 1;
            return;
        case 0:
            _loadState = 2;
            if (_autoLoad)
                _load(argument);
            return;
        case 1:
        case 2:
            _loadState = 2;
            if (_autoLoad) {
                _resetUtil();
                _load(argument);
            }
            return;
        default:
            return;
        }
    }
    std::string describe() const override {
        auto* self = const_cast<CPrstLink2ManyAttr*>(this);
        return "Attributes of the CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::" + this->columnName() +
               "\n" + _util->describeLinks(self->_cache());
    }
    std::string describeKeys() const {
        CStringMap map;
        map[CPrstNames::srcAttrRef()] = this->owner()->id().simpleID().prototype();
        return map.string();
    }
    /// Every element leaves with its row deleted at the owner's next commit; an owned element
    /// is removed (once).
    void remove() override {
        while (!_cache().empty())
            pop_back(true);
    }
    void addConstraint(std::string& where) override {
        if (!where.empty())
            where += ",";
        where += _linkTable;
    }

    // The unordered collection.
    virtual ElementPtr pop_back(bool remove) {
        if (_cache().empty())
            QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::pop_back",
                      CMessage("Cannot remove link cache element."),
                      CMessage("Link cache is empty."));
        RowPtr row = _linkCache.back();
        _linkCache.pop_back();
        _updateKey();
        ElementPtr element = _util->releaseLink(remove, row, _removed);
        _commitElement(element, remove);
        return element;
    }
    virtual ElementPtr pop_front(bool remove) {
        if (_cache().empty())
            QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::pop_front",
                      CMessage("Cannot remove link cache element."),
                      CMessage("Link cache is empty."));
        RowPtr row = _linkCache.front();
        _linkCache.pop_front();
        _updateKey();
        ElementPtr element = _util->releaseLink(remove, row, _removed);
        _commitElement(element, remove);
        return element;
    }
    virtual ElementPtr back() {
        if (_cache().empty())
            QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::back",
                      CMessage("Cannot reference link cache element."),
                      CMessage("Link cache is empty."));
        return _linkCache.back()->_refPtr();
    }
    virtual ElementPtr front() {
        if (_cache().empty())
            QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::front",
                      CMessage("Cannot reference link cache element."),
                      CMessage("Link cache is empty."));
        return _linkCache.front()->_refPtr();
    }
    virtual void push_back(REF_CLASS* object) {
        _requireStoredOwner("CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::push_back");
        push_back(ElementPtr(this->owner()->dbSession(), object));
    }
    virtual void push_back(ElementPtr element) {
        _requireStoredOwner("CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::push_back");
        REF_CLASS& target = *(*element);
        _syncKey(element, target);
        Link* row = _util->insertLink(std::make_unique<Link>(
            this->columnName(), _src, Link::noBiLink(), element, _linkTable,
            this->owner()->isPersistent()));
        RowPtr pointer(target.dbSession(), row);
        _cache().push_back(pointer);
        this->value(row->primaryKey());
    }
    /// The element at a position, counted from 0.
    virtual ElementPtr operator[](int32_t index) {
        Cache& cache = _cache();
        int32_t passed = 0;
        auto it = cache.begin();
        if (index >= 0)
            for (; passed < index && it != cache.end(); ++passed)
                ++it;
        if (index < 0 || it == cache.end())
            QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::operator[]",
                      CMessage("Cannot reference element %1 within range <0,%2>.")
                          << index << passed,
                      CMessage("Out of bounds."));
        return (*it)->_refPtr();
    }
    virtual size_t size() { return _cache().size(); }
    /// The selection of the rows as a where text; only attributes with an extra condition
    /// select by it.
    virtual std::string _whereClause() const {
        const std::string& t = _linkID.simpleID().prototype();
        std::string text = "(" + t + "." + CPrstNames::srcAttrName() + " = '" +
                           this->columnName() + "' AND " + t + "." + CPrstNames::srcAttrRef() +
                           " = " + CNumberConversion::int32ToString(_ownerKey()) + ")";
        if (!_extraWhere.empty())
            text += " AND (" + _extraWhere + ")";
        return text;
    }
    virtual CStringMap _selectArgs() const {
        CStringMap arguments;
        arguments[CPrstNames::srcAttrName()] = this->columnName();
        arguments.setLong(CPrstNames::srcAttrRef(), _ownerKey());
        return arguments;
    }
    virtual std::string _selectTag() const { return CPrstNames::link2ManySrcRefName(); }
    /// Collections are never set from a text.
    virtual void string(const std::string&) {
        QEL_THROW(CPrstException<15>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::string",
                  CMessage("Cannot deserialize persistent collections."),
                  CMessage("Operation not supported."));
    }
    virtual std::string describeEntries() {
        CStringMap map;
        int32_t n = 0;
        for (RowPtr& row : _cache())
            map["Entry" + CNumberConversion::int32ToString(n++)] = row->string();
        return map.string();
    }
    virtual void _resetUtil() { _util->reset(_linkCache, _removed); }
    virtual void _load(int32_t) {
        std::vector<RowPtr> rows = _util->selectLinks();
        const bool wasEmpty = _linkCache.empty();
        for (RowPtr& row : rows)
            if (wasEmpty || _mergeCheck(row))
                _linkCache.push_back(row);
    }
    /// Removes an owned element with the row when cascading (once: a removed one stays so).
    virtual void _commitElement(ElementPtr element, bool remove) {
        if (!_ownsElements || !this->cascade() || !remove)
            return;
        if (element._tryLoad() && element.get() != nullptr && !element.get()->isDeleted())
            element.get()->remove();
    }

    /// The cache, read first when a load is pending.
    Cache& _cache() {
        if (_loadState == 1)
            load(4, 2);
        return _linkCache;
    }
    Iterator begin() { return Iterator(_cache(), 0); }
    Iterator end() { return Iterator(_cache(), static_cast<int32_t>(_cache().size())); }
    /// Takes the row at the position out; the value stays.
    ElementPtr erase(typename Cache::iterator position, bool remove) {
        ElementPtr element = _util->releaseLink(remove, *position, _removed);
        _commitElement(element, remove);
        _linkCache.erase(position);
        return element;
    }
    void _updateKey() {
        this->value(_linkCache.empty() ? -1 : _linkCache.back()->primaryKey());
    }
    const Cache& removedRows() const { return _removed; }

protected:
    /// Links refer to the owner's key: an owner that is not stored yet has none.
    void _requireStoredOwner(const char* method) const {
        const CPrstUserBase* owner = this->owner();
        if (!owner->isPersistent() || owner->id().simpleID().pk() < 0)
            QEL_THROW(CPrstException<3>, method,
                      CMessage("Cannot link elements to object of type '%1'.")
                          << owner->userClassName(),
                      CMessage("The object is not stored yet."));
    }
    int32_t _ownerKey() const { return this->owner()->id().simpleID().pk(); }
    void _setLoadState(int32_t state) { _loadState = state; }
    /// A pointer made before its object was first stored still names key -1; the row refers
    /// to the key the object has now.
    template <class P, class O> static void _syncKey(P& pointer, const O& object) {
        const int32_t key = object.id().simpleID().pk();
        if (pointer.id().simpleID().pk() != key)
            pointer.setKey(key);
    }
    /// The key of a row, -1 for an empty pointer.
    template <class P> static int32_t _keyOf(const P& row) {
        return row.get() != nullptr ? row.get()->primaryKey() : -1;
    }
    /// True when a loaded row is to be taken: no cached row has its identity, or the one that
    /// has is unchanged and leaves (without deleting anything).
    template <class C, class P, class ERASE> bool _mergeWith(C& cache, const P& loaded, ERASE erase) {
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
    void _writeSelectText(const std::string& column) {
        if (!this->owner()->isPersistent())
            return;
        const std::string key = column + CPrstNames::scSuffix();
        std::string text;
        this->dbProxy()->toFunctor().convertTo(key, _whereClause(), text);
        (*this->record())[key] = text;
    }
    void _readSelectText() {
        if (!this->owner()->isPersistent())
            return;
        const std::string key = this->columnName() + CPrstNames::scSuffix();
        std::string text;
        this->dbProxy()->fromFunctor().convertFrom(key, this->record()->get(key), text);
    }
    /// A reset in a destructor must not throw.
    void _resetQuietly() noexcept {
        try {
            _resetUtil();
        } catch (...) {
        }
    }

    SRC_CLASS* _src;

private:
    bool _mergeCheck(const RowPtr& loaded) {
        return _mergeWith(_linkCache, loaded, [this](typename Cache::iterator it) {
            erase(it, false);
        });
    }
    /// Column and table names reach SQL texts: plain names only.
    void _checkName(const std::string& name) const {
        bool valid = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) != 0 ||
                                       name[0] == '_');
        for (const char c : name)
            valid = valid && (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_');
        if (!valid)
            QEL_THROW(CPrstException<3>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::CPrstLink2ManyAttr",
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
    bool _autoLoad = true;
};

} // namespace qel
