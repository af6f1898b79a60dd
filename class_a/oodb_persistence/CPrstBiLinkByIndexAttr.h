// class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h
#pragma once
#include "class_a/oodb_persistence/CPrstBiLink2ManyAttr.h"
#include "class_a/oodb_persistence/CPrstBiLinkKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qel {

/// The ordered bidirectional link: the elements are filed under a key (index, sequence) in
/// key order, on both sides under the same key. Keyed insertion replaces the element of the
/// key (deleting its row where the peer held it); the value is the key of the row under the
/// greatest key (-1 for none). The plain form's sequence stays empty: pushing onto it and
/// popping its back are refused, its front, back and positions fail as on an empty sequence.
/// One thread.
template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
class CPrstBiLinkByIndexAttr : public CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE> {
    using Base = CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>;

public:
    using typename Base::CDestProxy;
    using typename Base::ElementPtr;
    using typename Base::Row;
    using typename Base::RowPtr;
    using KeyMap = std::map<CPrstBiLinkKey, RowPtr>;
    using Util = CPrstUtil<SRC_CLASS, REF_CLASS, Row, CPrstBiLinkByIndexAttr>;
    using Peer = CPrstBiLinkByIndexAttr<REF_CLASS, SRC_CLASS, REF_LINK, 1 - ROLE>;

    template <class L>
    struct IteratorColl {
        using Container = std::map<CPrstBiLinkKey, CPrstUserClassPtr<L>>;
        using Entry = typename Container::value_type;
        static CPrstUserClassPtr<L> rowPtr(const Entry& entry) { return entry.second; }
        static ElementPtr element(const Entry& entry) { return CDestProxy::far(entry.second); }
        static CPrstBiLinkKey key(const Entry& entry) { return entry.first; }
    };
    using Iterator = CPrstLinkIterator<Row, IteratorColl<Row>>;

    CPrstBiLinkByIndexAttr(const std::string& column, const std::string& table,
                           const CPrstID& linkID, const std::string& peerColumn, SRC_CLASS* owner,
                           const std::string& linkTable, int32_t active,
                           const std::string& extraWhere)
        : Base(column, table, linkID, peerColumn, owner, linkTable, active, extraWhere),
          _util(std::make_unique<Util>(this)) {}
    CPrstBiLinkByIndexAttr(const CPrstBiLinkByIndexAttr& other, SRC_CLASS* owner)
        : Base(other, owner), _util(std::make_unique<Util>(this)) {}
    CPrstBiLinkByIndexAttr& operator=(const CPrstBiLinkByIndexAttr& other);
    ~CPrstBiLinkByIndexAttr() override;

    /// Links the owner to the target under the key through a new row.
    void insert(const CPrstBiLinkKey& key, ElementPtr target);
    /// Takes the element of the key out; with deleteRow its row is deleted at the owner's
    /// next commit (where the peer held it).
    ElementPtr remove(const CPrstBiLinkKey& key, bool deleteRow);
    using Base::remove;
    using Base::operator[];
    ElementPtr operator[](const CPrstBiLinkKey& key);
    bool contains(const CPrstBiLinkKey& key) { return _keys().count(key) != 0; }
    /// "<index,sequence>," per key, in key order.
    std::string _keysText() const;
    /// Files a row the peer took in under its key, replacing (not deleting) what was there.
    void _insertFromPeer(const CPrstBiLinkKey& key, const RowPtr& row, int32_t side);

    // The collection hooks on the keyed cache.
    size_t size() override { return _keys().size(); }
    ElementPtr pop_back(bool) override;
    void push_back(REF_CLASS*) override { _refusePush(); }
    void push_back(ElementPtr) override { _refusePush(); }
    void _resetUtil() override;
    void _load(int32_t side) override;
    bool _dropRow(const typename Base::RowPtr& row, int32_t side) override;
    void clear() override;
    void _releasePeers() override;
    Iterator begin() { return Iterator(_keys(), 0); }
    Iterator end() { return Iterator(_keys(), static_cast<int32_t>(_keys().size())); }

protected:
    std::string _describeHeader() const override {
        return "Attributes of the CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::";
    }
    std::string _describeRows() override { return _util->describeLinks(_keys()); }
    void _removeAll() override;
    void _passToRows(typename Base::RowOp op, int32_t b) override {
        Base::_passTo(*_util, _keys(), op, b);
    }
    bool _releaseFromPeer(const RowPtr& row) override;

private:
    KeyMap& _keys(int32_t side = ROLE) {
        if (this->loadState() == 1)
            this->load(4, side);
        return _keyMap;
    }
    Peer& _keyedPeer(const RowPtr& row) {
        return this->template _peerOf<Peer>(
            row, "Peer attribute %1 in bi-link collection cannot be found or downcast.");
    }
    void _insert(const CPrstBiLinkKey& key, const RowPtr& row, int32_t side, bool deleteReplaced) {
        if (row.get() == nullptr || !this->owner()->isPersistent())
            return;
        this->_takeEnds(row);
        auto it = _keyMap.find(key);
        if (it != _keyMap.end() && it->second._tryLoad()) {
            const RowPtr old = it->second;
            it->second = row;
            ElementPtr target = this->_removeRow(old, true);
            this->_commitElement(target, deleteReplaced);
        } else if (it != _keyMap.end()) {
            it->second = row;
        } else {
            _keyMap.emplace(key, row);
        }
        // The peer files the row as this side's: a load for both sides (2) that reached the
        // peer would make it read its own rows, whose far records load theirs, and so on
        // through every linked record.
        if (Base::acts(side))
            _keyedPeer(row)._insertFromPeer(key, row, ROLE);
    }
    ElementPtr _removeKeyed(typename KeyMap::iterator position, bool deleteRow) {
        const RowPtr row = position->second;
        _keyMap.erase(position);
        ElementPtr target = this->_removeRow(row, deleteRow);
        this->_commitElement(target, deleteRow);
        return target;
    }
    bool _takeLoadedKeyedRow(const RowPtr& row, int32_t) {
        for (auto it = _keyMap.begin(); it != _keyMap.end(); ++it) {
            if (it->second.get() == nullptr || !it->second->id().equal(row->id()))
                continue;
            if (it->second->needsCommit())
                return false;
            ElementPtr target = CDestProxy::far(it->second);
            if (target.get() != nullptr && target.get()->needsCommit())
                return false;
            _removeKeyed(it, false);
            return true;
        }
        return true;
    }
    void _updateValue() {
        this->value(_keyMap.empty() ? -1 : this->_keyOf(_keyMap.rbegin()->second));
    }
    [[noreturn]] void _refusePush() const {
        QEL_THROW(CPrstException<3>,
                  "CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::push_back",
                  CMessage("Cannot use '%1' on a keyed link collection.") << "push_back",
                  CMessage("Elements of this collection are reached by their keys."));
    }

    KeyMap _keyMap;
    std::unique_ptr<Util> _util;
};

} // namespace qel
