// class_a/oodb_persistence/CPrstKeyedLinkAttr.h
#pragma once
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qel {

/// The common part of the keyed link collections (by number, by name): every element is filed
/// under the key its row carries, one entry per key, iterated in key order; storing under a
/// key present replaces that element (the old row deleted with a stored owner). The value is
/// the key of the first entry's row (-1 for none). The unordered operations of the base (push,
/// pop, front, back) are refused: keyed elements are reached by their keys. One thread.
template <class SRC_CLASS, class REF_CLASS, class LINK, class KEY>
class CPrstKeyedLinkAttr : public CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS> {
    using Base = CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>;

public:
    using Link = LINK;
    using RowPtr = CPrstUserClassPtr<Link>;
    using ElementPtr = typename Base::ElementPtr;
    using Cache = std::map<KEY, RowPtr>;
    using Removed = std::deque<RowPtr>;
    using Util = CPrstUtil<SRC_CLASS, REF_CLASS, Link, CPrstKeyedLinkAttr>;

    template <class L> struct IteratorColl {
        using Container = std::map<KEY, CPrstUserClassPtr<L>>;
        using Entry = typename Container::value_type;
        static CPrstUserClassPtr<L> rowPtr(const Entry& entry) { return entry.second; }
        static ElementPtr element(const Entry& entry) { return entry.second->_refPtr(); }
        static KEY key(const Entry& entry) { return entry.first; }
    };
    using Iterator = CPrstLinkIterator<Link, IteratorColl<Link>>;

    CPrstKeyedLinkAttr(const std::string& column, const std::string& table, const CPrstID& linkID,
                       SRC_CLASS* owner, const std::string& linkTable,
                       const std::string& extraWhere)
        : Base(column, table, linkID, owner, linkTable, extraWhere),
          _util(std::make_unique<Util>(this)) {}
    CPrstKeyedLinkAttr(const CPrstKeyedLinkAttr& other, SRC_CLASS* owner)
        : Base(other, owner), _util(std::make_unique<Util>(this)) {}
    CPrstKeyedLinkAttr& operator=(const CPrstKeyedLinkAttr& other) {
        Base::operator=(other);
        return *this;
    }
    ~CPrstKeyedLinkAttr() override {
        if (!_keyed.empty())
            this->_resetQuietly();
    }

    Iterator begin() { return Iterator(_keyedCache(), 0); }
    Iterator end() { return Iterator(_keyedCache(), static_cast<int32_t>(_keyedCache().size())); }

    // The owner's hooks, on the keyed cache.
    void preCommit(int32_t b) override { _util->commitRemoved(_removed, 2, b); }
    void afterCommitLinks(int32_t a, int32_t b) override {
        _util->commitLinks(_keyedCache(), a, b);
    }
    void refresh(int32_t a, int32_t b) override {
        _util->refreshLinks(_keyedCache(), a, b);
        this->refreshIfClean(a, b);
        this->_readSelectText();
    }
    void rollback(int32_t a, int32_t b) override {
        _util->rollbackLinks(_keyedCache(), a, b);
        this->reload(a, b);
        this->_readSelectText();
    }
    std::string describe() const override {
        auto* self = const_cast<CPrstKeyedLinkAttr*>(this);
        return _describeHeader() + this->columnName() + "\n" +
               _util->describeLinks(self->_keyedCache());
    }
    /// Every element leaves, its row deleted at the owner's next commit (an owned element is
    /// removed once).
    void remove() override {
        Cache& cache = _keyedCache();
        while (!cache.empty())
            erase(cache.begin(), true);
        _updateKey();
    }
    size_t size() override { return _keyedCache().size(); }
    void _resetUtil() override { _util->reset(_keyed, _removed); }
    /// The stored rows, each filed under its key (a later row of a key replaces an earlier one
    /// without deleting anything); merged into a cache that holds entries.
    void _load(int32_t) override {
        // Rows refer to stored owners only: one without a key yet has none to read.
        if (this->_ownerKey() < 0)
            return;
        std::vector<RowPtr> rows = _util->selectLinks();
        const bool wasEmpty = _keyed.empty();
        for (RowPtr& row : rows) {
            if (!wasEmpty && !this->_mergeWith(_keyed, row, [this](typename Cache::iterator it) {
                    erase(it, false);
                }))
                continue;
            _setElement(_keyOfRow(row), row, false);
        }
    }

    ElementPtr pop_back(bool) override { _refuse("pop_back"); }
    ElementPtr pop_front(bool) override { _refuse("pop_front"); }
    ElementPtr back() override { _refuse("back"); }
    ElementPtr front() override { _refuse("front"); }
    void push_back(REF_CLASS*) override { _refuse("push_back"); }
    void push_back(ElementPtr) override { _refuse("push_back"); }

    /// The keyed cache, read first when a load is pending.
    Cache& _keyedCache() {
        if (this->loadState() == 1)
            this->load(4, 2);
        return _keyed;
    }
    /// Takes one entry out; the value stays.
    ElementPtr erase(typename Cache::iterator position, bool remove) {
        ElementPtr element = _util->releaseLink(remove, position->second, _removed);
        this->_commitElement(element, remove);
        _keyed.erase(position);
        return element;
    }
    void _updateKey() { this->value(_keyed.empty() ? -1 : this->_keyOf(_keyed.begin()->second)); }
    const Removed& removedRows() const { return _removed; }

protected:
    virtual std::string _describeHeader() const = 0;
    virtual KEY _keyOfRow(const RowPtr& row) const = 0;

    /// A new row from the owner to the element, handed to the factory and held on the
    /// element's session; the element is loaded first.
    template <class... ARGS> RowPtr _newRow(ElementPtr& element, ARGS&&... arguments) {
        REF_CLASS& target = *(*element);
        this->_syncKey(element, target);
        Link* row = _util->insertLink(std::make_unique<Link>(
            std::forward<ARGS>(arguments)..., this->columnName(), this->_src, Link::noBiLink(),
            element, this->linkTable(), this->owner()->isPersistent()));
        return RowPtr(target.dbSession(), row);
    }
    /// Files the row under the key; an element filed there leaves as if removed.
    void _setElement(const KEY& key, const RowPtr& row, bool remove) {
        auto it = _keyed.find(key);
        if (it == _keyed.end()) {
            _keyed.emplace(key, row);
        } else {
            if (it->second._tryLoad()) {
                ElementPtr old = _util->releaseLink(remove, it->second, _removed);
                this->_commitElement(old, remove);
            }
            it->second = row;
        }
        if (remove)
            this->value(this->_keyOf(row));
    }
    /// The entry of the key, the cache read first unless told not to.
    typename Cache::iterator _find(const KEY& key, bool load) {
        Cache& cache = load ? _keyedCache() : _keyed;
        return cache.find(key);
    }
    Cache& _rawCache() { return _keyed; }

private:
    [[noreturn]] void _refuse(const char* operation) const {
        const std::string method = _describeHeader().substr(18) + operation;
        QEL_THROW(CPrstException<3>, method.c_str(),
                  CMessage("Cannot use '%1' on a keyed link collection.") << operation,
                  CMessage("Elements of this collection are reached by their keys."));
    }

    Cache _keyed;
    Removed _removed;
    std::unique_ptr<Util> _util;
};

} // namespace qel
