// class_a/oodb_persistence/CPrstBiLink2ManyAttr.h
#pragma once
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CIPrstBiLinkGuard.h"
#include "class_a/oodb_persistence/CPrstBiLinkKey.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.h"
#include "class_a/standard/CException.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace qel {

/// A many-to-many link whose two ends both hold an attribute over one link table: every link
/// is one row of REF_LINK<side-0 class, side-1 class>, shared by the caches of both ends, and
/// what enters or leaves one side's cache through this class enters or leaves the peer
/// attribute's (found through the row: its far record and the attribute name stored for that
/// end). ROLE is the owner's end of the rows (0 the source, 1 the destination). Operations
/// carry a side: a side acts on its ROLE and on 2; the row guard, set by a row while an
/// operation from this side passes it, keeps that operation from coming back. An inactive
/// side reads nothing from the database and holds what its peers give it. Each side holds its
/// own end of a row without owning it (the far end is owned), so that no record keeps itself
/// alive through its own rows; the remove mode is a flag the owners set around single
/// operations (see CPrstBiLinkRemoveMode). One thread.
template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
class CPrstBiLink2ManyAttr : public CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>,
                             public CIPrstBiLinkGuard {
    using Base = CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>;

public:
    using Row = std::conditional_t<ROLE == 0, REF_LINK<SRC_CLASS, REF_CLASS>,
                                   REF_LINK<REF_CLASS, SRC_CLASS>>;
    using RowPtr = CPrstUserClassPtr<Row>;
    using ElementPtr = CPrstUserClassPtr<REF_CLASS>;
    using OwnerPtr = CPrstUserClassPtr<SRC_CLASS>;
    using Cache = std::deque<RowPtr>;
    using Util = CPrstUtil<SRC_CLASS, REF_CLASS, Row, CPrstBiLink2ManyAttr>;
    using Peer = CPrstBiLink2ManyAttr<REF_CLASS, SRC_CLASS, REF_LINK, 1 - ROLE>;

    /// The element of a row: its end opposite the owner.
    struct CDestProxy {
        /// The far record when the row holds it.
        static REF_CLASS* held(const RowPtr& row) {
            if constexpr (ROLE == 0)
                return row->destEnd().get();
            else
                return row->srcEnd().get();
        }
        static ElementPtr far(const RowPtr& row) {
            if constexpr (ROLE == 0)
                return row->destEnd().owningCopy();
            else
                return row->srcEnd().owningCopy();
        }
    };
    template <class L>
    struct IteratorColl {
        using Container = std::deque<CPrstUserClassPtr<L>>;
        static CPrstUserClassPtr<L> rowPtr(const CPrstUserClassPtr<L>& row) { return row; }
        static ElementPtr element(const CPrstUserClassPtr<L>& row) { return CDestProxy::far(row); }
    };
    using Iterator = CPrstLinkIterator<Row, IteratorColl<Row>>;

    CPrstBiLink2ManyAttr(const std::string& column, const std::string& table, const CPrstID& linkID,
                         const std::string& peerColumn, SRC_CLASS* owner,
                         const std::string& linkTable, int32_t active,
                         const std::string& extraWhere)
        : Base(column, table, linkID, owner, linkTable, extraWhere), _peerColumn(peerColumn),
          _active(active), _util(std::make_unique<Util>(this)) {}
    CPrstBiLink2ManyAttr(const CPrstBiLink2ManyAttr& other, SRC_CLASS* owner)
        : Base(other, owner), _peerColumn(other._peerColumn), _active(other._active),
          _util(std::make_unique<Util>(this)) {}
    CPrstBiLink2ManyAttr& operator=(const CPrstBiLink2ManyAttr& other);
    ~CPrstBiLink2ManyAttr() override;

    // The row guard and the flags.
    bool rowGuard() const override { return _rowGuard; }
    void setRowGuard(bool guard) override { _rowGuard = guard; }
    void _setRemoveMode(bool mode) { _removeModeFlag = mode; }
    bool _removeMode() const { return _removeModeFlag; }
    void setActive(int32_t active) { _active = active; }
    int32_t isActive() const { return _active; }
    const std::string& peerColumn() const { return _peerColumn; }
    /// Whether this side acts on an operation meant for the side.
    static bool acts(int32_t side) { return side == ROLE || side == 2; }

    // The owner's hooks.
    void afterCommitLinks(int32_t side, int32_t b) override;
    void preCommit(int32_t b) override { _util->commitRemoved(_removedRows, ROLE, b); }
    void refresh(int32_t side, int32_t b) override;
    void rollback(int32_t side, int32_t b) override;
    /// An inactive side is loaded at once with what it holds; an active one as the base says,
    /// with a reload request (2) turned into a pending load. A rebuild (1) for a side this one
    /// does not act on keeps the cache: the operation came through one of its rows, whose
    /// other end reloads the rows and files them here, and a reset now would release the rows
    /// that end is still walking.
    void load(int32_t mode, int32_t side) override;
    std::string describe() const override;
    /// The owner goes: an inactive side reads its rows first; every element leaves with its
    /// row deleted (where the peer held it).
    void remove() override;

    // The sequence of the plain form.
    ElementPtr pop_back(bool deleteRow) override { return _pop(deleteRow, true); }
    ElementPtr pop_front(bool deleteRow) override { return _pop(deleteRow, false); }
    ElementPtr back() override;
    ElementPtr front() override;
    void push_back(REF_CLASS* object) override {
        push_back(ElementPtr(this->owner()->dbSession(), object));
    }
    void push_back(ElementPtr target) override;
    ElementPtr operator[](int32_t position) override;
    size_t size() override { return _rows().size(); }
    std::string _whereClause() const override;
    CStringMap _selectArgs() const override;
    std::string _selectTag() const override {
        return ROLE == 0 ? CPrstNames::biLinkSrcRefName() : CPrstNames::biLinkDestRefName();
    }
    void string(const std::string&) override;
    std::string describeEntries() override;
    void _resetUtil() override;
    void _load(int32_t side) override;
    /// An owned target goes with its row (never in the system's links: owners clear the flag).
    void _commitElement(ElementPtr target, bool deleteTarget) override;
    /// The peer drops the row; false when it did not hold it.
    virtual bool _dropRow(const RowPtr& row, int32_t side);
    /// Every element leaves; no row is deleted.
    virtual void clear();
    /// Every selected row appended, with no test and nothing passed to the peer.
    virtual void _appendSelected();
    virtual std::string _whereClauseFor(const std::string& nameColumn,
                                        const std::string& referenceColumn) const;
    /// Every held row leaves the peers' caches; this side keeps them.
    virtual void _releasePeers();

    /// Files a row the peer took in, replacing the element of the same row.
    void _addFromPeer(const RowPtr& row, int32_t side);
    Iterator begin() { return Iterator(_rows(), 0); }
    Iterator end() { return Iterator(_rows(), static_cast<int32_t>(_rows().size())); }
    const Cache& removedRows() const { return _removedRows; }

protected:
    virtual std::string _describeHeader() const {
        return "Attributes of the CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::";
    }
    virtual std::string _describeRows() { return _util->describeLinks(_rows()); }
    virtual void _removeAll();
    enum class RowOp { Commit, Refresh, Rollback };
    /// The owner's operation on every held row, with this side's ROLE.
    virtual void _passToRows(RowOp op, int32_t b) { _passTo(*_util, _rows(), op, b); }
    /// On a copy of the cache: a far record's operation may file or drop rows here.
    template <class U, class C>
    static void _passTo(U& util, C& held, RowOp op, int32_t b);
    /// The side after the row guard: the caller's side only while a row marked this side.
    int32_t _guarded(int32_t side) const { return _rowGuard ? side : 2; }
    /// The sequence cache, read first when a load is pending.
    Cache& _rows(int32_t side = ROLE);
    /// The peer attribute at the row's far end, of the peer class P.
    template <class P>
    P& _peerOf(const RowPtr& row, const char* failure);
    Peer& _peer(const RowPtr& row);
    /// Loads the row's far record; false, after one warning per row, when the record is gone
    /// (a row left behind by a removal that did not take its link rows along). Any other
    /// failure to load it propagates.
    bool _farLoads(const RowPtr& row);
    /// The row's ends as this side takes it in: its own end held without owning, and holding
    /// the owner when it held nothing.
    void _takeEnds(const RowPtr& row);
    void _addRow(const RowPtr& row, int32_t side);
    /// The peer drops the row (when the owner is stored); with deleteRow a row the peer held
    /// is queued and marked deleted. The row's far end is returned.
    ElementPtr _removeRow(const RowPtr& row, bool deleteRow);
    /// The peer's drop of the row; the peer is found only through a row that holds a record.
    virtual bool _releaseFromPeer(const RowPtr& row);
    bool _takeLoadedRow(const RowPtr& row, int32_t side);
    ElementPtr _removeAt(typename Cache::iterator position, int32_t, bool deleteRow);
    void _updateValue() { this->value(_rowCache.empty() ? -1 : this->_keyOf(_rowCache.back())); }
    /// A new row between the owner (at the ROLE end) and the target, registered with the
    /// row factory; the owner's end is held without owning.
    RowPtr _newKeyedRow(const CPrstBiLinkKey& key, ElementPtr& target);

    Util& util() { return *_util; }
    Cache& _removedQueue() { return _removedRows; }

private:
    ElementPtr _pop(bool deleteRow, bool last) {
        if (_rows().empty())
            QEL_THROW(CPrstException<11>,
                      last ? "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::pop_back"
                           : "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::pop_front",
                      CMessage("Cannot remove link cache element."),
                      CMessage("Link cache is empty."));
        const RowPtr row = last ? _rowCache.back() : _rowCache.front();
        if (last)
            _rowCache.pop_back();
        else
            _rowCache.pop_front();
        _updateValue();
        ElementPtr target = _removeRow(row, deleteRow);
        _commitElement(target, deleteRow);
        return target;
    }

    Cache _rowCache;
    Cache _removedRows;
    std::string _peerColumn;
    bool _rowGuard = false;
    bool _removeModeFlag = false;
    // Keys of the rows skipped for a missing far record, each warned about once.
    std::set<int32_t> _skippedRows;
    int32_t _active;
    std::unique_ptr<Util> _util;
};

// Member templates stay here: an explicit instantiation of the class leaves them out, and the
// keyed link calls them from its own inline members.
template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
template <class U, class C>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_passTo(U& util, C& held, RowOp op,
                                                                         int32_t b) {
    std::vector<RowPtr> cache;
    for (auto& entry : held)
        cache.push_back(prstRowOf(entry));
    switch (op) {
    case RowOp::Commit:
        util.commitLinks(cache, ROLE, b);
        break;
    case RowOp::Refresh:
        util.refreshLinks(cache, ROLE, b);
        break;
    case RowOp::Rollback:
        util.rollbackLinks(cache, ROLE, b);
        break;
    }
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
template <class P>
P& CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_peerOf(const RowPtr& row,
                                                                       const char* failure) {
    ElementPtr far = CDestProxy::far(row);
    REF_CLASS& record = *(*far);
    const std::string& name = ROLE == 0 ? row->destAttrNameValue() : row->srcAttrNameValue();
    CIPrstAttr* attribute = record.attrByColumn(name);
    auto* peer = dynamic_cast<P*>(attribute);
    if (peer == nullptr || attribute->typeTag() != this->typeTag())
        QEL_THROW(CPrstException<18>,
                  "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::push_back",
                  CMessage(failure) << name,
                  CMessage("Both sides of a bi-link collection must have the same type."));
    return *peer;
}

} // namespace qel
