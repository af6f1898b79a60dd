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
    template <class L> struct IteratorColl {
        using Container = std::deque<CPrstUserClassPtr<L>>;
        static CPrstUserClassPtr<L> rowPtr(const CPrstUserClassPtr<L>& row) { return row; }
        static ElementPtr element(const CPrstUserClassPtr<L>& row) { return CDestProxy::far(row); }
    };
    using Iterator = CPrstLinkIterator<Row, IteratorColl<Row>>;

    CPrstBiLink2ManyAttr(const std::string& column, const std::string& table,
                         const CPrstID& linkID, const std::string& peerColumn, SRC_CLASS* owner,
                         const std::string& linkTable, int32_t active,
                         const std::string& extraWhere)
        : Base(column, table, linkID, owner, linkTable, extraWhere), _peerColumn(peerColumn),
          _active(active), _util(std::make_unique<Util>(this)) {}
    CPrstBiLink2ManyAttr(const CPrstBiLink2ManyAttr& other, SRC_CLASS* owner)
        : Base(other, owner), _peerColumn(other._peerColumn), _active(other._active),
          _util(std::make_unique<Util>(this)) {}
    CPrstBiLink2ManyAttr& operator=(const CPrstBiLink2ManyAttr& other) {
        Base::operator=(other);
        return *this;
    }
    ~CPrstBiLink2ManyAttr() override {
        if (!_rowCache.empty())
            this->_resetQuietly();
    }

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
    void afterCommitLinks(int32_t side, int32_t b) override {
        if (acts(_guarded(side)))
            _passToRows(RowOp::Commit, b);
    }
    void preCommit(int32_t b) override { _util->commitRemoved(_removedRows, ROLE, b); }
    void refresh(int32_t side, int32_t b) override {
        if (acts(_guarded(side)))
            _passToRows(RowOp::Refresh, b);
        this->refreshIfClean(side, b);
        this->_readSelectText();
    }
    void rollback(int32_t side, int32_t b) override {
        if (acts(_guarded(side)))
            _passToRows(RowOp::Rollback, b);
        this->reload(side, b);
        this->_readSelectText();
    }
    /// An inactive side is loaded at once with what it holds; an active one as the base says,
    /// with a reload request (2) turned into a pending load. A rebuild (1) for a side this one
    /// does not act on keeps the cache: the operation came through one of its rows, whose
    /// other end reloads the rows and files them here, and a reset now would release the rows
    /// that end is still walking.
    void load(int32_t mode, int32_t side) override {
        if (mode == 1 && !acts(side))
            return;
        if (_active == 0) {
            this->_setLoadState(2);
            return;
        }
        Base::load(mode == 2 ? 3 : mode, side);
    }
    std::string describe() const override {
        auto* self = const_cast<CPrstBiLink2ManyAttr*>(this);
        return _describeHeader() + this->columnName() + "\n" +
               self->_describeRows();
    }
    /// The owner goes: an inactive side reads its rows first; every element leaves with its
    /// row deleted (where the peer held it).
    void remove() override {
        if (_active == 0) {
            _active = 1;
            this->_setLoadState(1);
        }
        _removeAll();
    }

    // The sequence of the plain form.
    ElementPtr pop_back(bool deleteRow) override { return _pop(deleteRow, true); }
    ElementPtr pop_front(bool deleteRow) override { return _pop(deleteRow, false); }
    ElementPtr back() override {
        if (_rows().empty())
            QEL_THROW(CPrstException<11>,
                      "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::back",
                      CMessage("Cannot reference link cache element."),
                      CMessage("Link cache is empty."));
        return CDestProxy::far(_rowCache.back());
    }
    ElementPtr front() override {
        if (_rows().empty())
            QEL_THROW(CPrstException<11>,
                      "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::front",
                      CMessage("Cannot reference link cache element."),
                      CMessage("Link cache is empty."));
        return CDestProxy::far(_rowCache.front());
    }
    void push_back(REF_CLASS* object) override {
        push_back(ElementPtr(this->owner()->dbSession(), object));
    }
    void push_back(ElementPtr target) override {
        this->_requireStoredOwner(
            "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::push_back");
        _rows();
        // The plain form keeps no keys; its rows carry (0, 0), which a load can read back.
        const RowPtr row = _newKeyedRow(CPrstBiLinkKey(0, 0), target);
        _addRow(row, ROLE);
        this->value(this->_keyOf(row));
    }
    ElementPtr operator[](int32_t position) override {
        Cache& cache = _rows();
        int32_t passed = 0;
        auto it = cache.begin();
        if (position >= 0)
            for (; passed < position && it != cache.end(); ++passed)
                ++it;
        if (position < 0 || it == cache.end())
            QEL_THROW(CPrstException<11>,
                      "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::operator[]",
                      CMessage("Cannot reference element %1 within range <0,%2>.")
                          << position << passed,
                      CMessage("Out of bounds."));
        return CDestProxy::far(*it);
    }
    size_t size() override { return _rows().size(); }
    std::string _whereClause() const override {
        return _whereClauseFor(ROLE == 0 ? CPrstNames::srcAttrName() : CPrstNames::destAttrName(),
                               ROLE == 0 ? CPrstNames::biSrcRef() : CPrstNames::biDestRef());
    }
    CStringMap _selectArgs() const override {
        CStringMap arguments;
        arguments[ROLE == 0 ? CPrstNames::srcAttrName() : CPrstNames::destAttrName()] =
            this->columnName();
        arguments.setLong(ROLE == 0 ? CPrstNames::biSrcRef() : CPrstNames::biDestRef(),
                          this->_ownerKey());
        return arguments;
    }
    std::string _selectTag() const override {
        return ROLE == 0 ? CPrstNames::biLinkSrcRefName() : CPrstNames::biLinkDestRefName();
    }
    void string(const std::string&) override {
        QEL_THROW(CPrstException<15>, "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS>::string",
                  CMessage("CCannot deserialize persistent link objects."),
                  CMessage("Operation not supported."));
    }
    std::string describeEntries() override {
        CStringMap map;
        int32_t n = 0;
        for (RowPtr& row : _rows())
            map["Entry" + CNumberConversion::int32ToString(n++)] = row->string();
        return map.string();
    }
    void _resetUtil() override {
        _releasePeers();
        _util->reset(_rowCache, _removedRows);
    }
    void _load(int32_t side) override {
        if (!acts(side))
            return;
        std::vector<RowPtr> rows = _util->selectLinks();
        const bool wasEmpty = _rowCache.empty();
        for (RowPtr& row : rows)
            if (_farLoads(row) && (wasEmpty || _takeLoadedRow(row, side)))
                _addRow(row, side);
    }
    /// An owned target goes with its row (never in the system's links: owners clear the flag).
    void _commitElement(ElementPtr target, bool deleteTarget) override {
        if (!this->ownsElements() || !this->cascade() || !deleteTarget)
            return;
        if (target._tryLoad() && target.get() != nullptr && !target.get()->isDeleted())
            target.get()->remove();
    }
    /// The peer drops the row; false when it did not hold it.
    virtual bool _dropRow(const RowPtr& row, int32_t side) {
        _rows(side);
        for (auto it = _rowCache.begin(); it != _rowCache.end(); ++it)
            if (it->get() != nullptr && (*it)->id().equal(row->id())) {
                _rowCache.erase(it);
                return true;
            }
        return false;
    }
    /// Every element leaves; no row is deleted.
    virtual void clear() {
        for (size_t n = size(); n > 0; --n)
            pop_back(false);
    }
    /// Every selected row appended, with no test and nothing passed to the peer.
    virtual void _appendSelected() {
        for (RowPtr& row : _util->selectLinks())
            _rowCache.push_back(row);
    }
    virtual std::string _whereClauseFor(const std::string& nameColumn,
                                        const std::string& referenceColumn) const {
        const std::string& t = this->linkID().simpleID().prototype();
        std::string text = "(" + t + "." + nameColumn + " = '" + this->columnName() + "' AND " +
                           t + "." + referenceColumn + " = " +
                           CNumberConversion::int32ToString(this->_ownerKey()) + ")";
        if (!this->extraWhere().empty())
            text += " AND (" + this->extraWhere() + ")";
        return text;
    }
    /// Every held row leaves the peers' caches; this side keeps them.
    virtual void _releasePeers() {
        const std::vector<RowPtr> held(_rowCache.begin(), _rowCache.end());
        for (const RowPtr& row : held)
            _releaseFromPeer(row);
    }

    /// Files a row the peer took in, replacing the element of the same row.
    void _addFromPeer(const RowPtr& row, int32_t side) {
        _rows(side);
        for (auto it = _rowCache.begin(); it != _rowCache.end(); ++it)
            if (it->get() != nullptr && (*it)->id().equal(row->id())) {
                _rowCache.erase(it);
                break;
            }
        _rowCache.push_back(row);
    }
    Iterator begin() { return Iterator(_rows(), 0); }
    Iterator end() { return Iterator(_rows(), static_cast<int32_t>(_rows().size())); }
    const Cache& removedRows() const { return _removedRows; }

protected:
    virtual std::string _describeHeader() const {
        return "Attributes of the CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::";
    }
    virtual std::string _describeRows() { return _util->describeLinks(_rows()); }
    virtual void _removeAll() {
        while (!_rows().empty())
            pop_back(true);
    }
    enum class RowOp { Commit, Refresh, Rollback };
    /// The owner's operation on every held row, with this side's ROLE.
    virtual void _passToRows(RowOp op, int32_t b) { _passTo(*_util, _rows(), op, b); }
    /// On a copy of the cache: a far record's operation may file or drop rows here.
    template <class U, class C> static void _passTo(U& util, C& held, RowOp op, int32_t b) {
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
    /// The side after the row guard: the caller's side only while a row marked this side.
    int32_t _guarded(int32_t side) const { return _rowGuard ? side : 2; }
    /// The sequence cache, read first when a load is pending.
    Cache& _rows(int32_t side = ROLE) {
        if (this->loadState() == 1)
            this->load(4, side);
        return _rowCache;
    }
    /// The peer attribute at the row's far end, of the peer class P.
    template <class P> P& _peerOf(const RowPtr& row, const char* failure) {
        ElementPtr far = CDestProxy::far(row);
        REF_CLASS& record = *(*far);
        const std::string& name =
            ROLE == 0 ? row->destAttrNameValue() : row->srcAttrNameValue();
        CIPrstAttr* attribute = record.attrByColumn(name);
        auto* peer = dynamic_cast<P*>(attribute);
        if (peer == nullptr || attribute->typeTag() != this->typeTag())
            QEL_THROW(CPrstException<18>,
                      "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::push_back",
                      CMessage(failure) << name,
                      CMessage("Both sides of a bi-link collection must have the same type."));
        return *peer;
    }
    Peer& _peer(const RowPtr& row) {
        return _peerOf<Peer>(row, "Peer attribute %1 in bi-link collection cannot be found or "
                                  "downcast to 'CPrstBiLinkManyAttr'.");
    }
    /// Loads the row's far record; false, after one warning per row, when the record is gone
    /// (a row left behind by a removal that did not take its link rows along). Any other
    /// failure to load it propagates.
    bool _farLoads(const RowPtr& row) {
        // Rows a load does not take in never load their far record.
        if (row.get() == nullptr || !this->owner()->isPersistent())
            return true;
        ElementPtr far = CDestProxy::far(row);
        try {
            (void)*far;
            return true;
        } catch (CException& e) {
            if (!_isMissing(e, far.id().simpleID()))
                throw;
        }
        const CPrstSimpleID& link = row->id().simpleID();
        if (!_skippedRows.insert(link.pk()).second)
            return false;
        CPrstDBSession* session = this->owner()->dbSession();
        CMasterController* master = session != nullptr && session->controller() != nullptr
                                        ? session->controller()->masterController()
                                        : nullptr;
        if (CILogger* logger = master != nullptr ? master->logger() : nullptr)
            logger->log(CException::Warning,
                        CMessage("Skipped link row %1 of table '%2': its record %3 of table "
                                 "'%4' does not exist.")
                            << link.pk() << link.prototype() << far.id().simpleID().pk()
                            << far.id().simpleID().prototype(),
                        0);
        return false;
    }
    /// Whether the failure is the load's finding no record of the id.
    static bool _isMissing(CException& e, const CPrstSimpleID& id) {
        CMessage missing("Database inconsistency with %1 matches for <%2,%3>.");
        missing << 0u << id.prototype() << id.pk();
        return e.message().format() == "Cannot create persistent object instance." &&
               e.reason().text() == missing.text();
    }
    /// The row's ends as this side takes it in: its own end held without owning, and holding
    /// the owner when it held nothing.
    void _takeEnds(const RowPtr& row) {
        row->setEndMode(ROLE);
        if constexpr (ROLE == 0)
            row->srcEnd().holdWithoutOwning(this->source());
        else
            row->destEnd().holdWithoutOwning(this->source());
    }
    void _addRow(const RowPtr& row, int32_t side) {
        if (row.get() != nullptr && this->owner()->isPersistent() && acts(side)) {
            _takeEnds(row);
            // As this side's row: see CPrstBiLinkByIndexAttr::_insert.
            _peer(row)._addFromPeer(row, ROLE);
        }
        _rowCache.push_back(row);
    }
    /// The peer drops the row (when the owner is stored); with deleteRow a row the peer held
    /// is queued and marked deleted. The row's far end is returned.
    ElementPtr _removeRow(const RowPtr& row, bool deleteRow) {
        ElementPtr target(this->owner()->dbSession());
        if (row.get() == nullptr)
            return target;
        target = CDestProxy::far(row);
        const bool found = this->owner()->isPersistent() && _releaseFromPeer(row);
        if (found && deleteRow) {
            _removedRows.push_back(row);
            row->setCascade(false);
            row->removeFrom(ROLE);
        }
        return target;
    }
    /// The peer's drop of the row; the peer is found only through a row that holds a record.
    virtual bool _releaseFromPeer(const RowPtr& row) {
        // A peer that holds the row was reached through it, so the row holds the peer's record.
        if (row.get() == nullptr || !this->owner()->isPersistent() ||
            CDestProxy::held(row) == nullptr)
            return false;
        return _peer(row)._dropRow(row, ROLE);
    }
    bool _takeLoadedRow(const RowPtr& row, int32_t side) {
        for (auto it = _rowCache.begin(); it != _rowCache.end(); ++it) {
            if (it->get() == nullptr || !(*it)->id().equal(row->id()))
                continue;
            if ((*it)->needsCommit())
                return false;
            ElementPtr target = CDestProxy::far(*it);
            if (target.get() != nullptr && target.get()->needsCommit())
                return false;
            _removeAt(it, side, false);
            return true;
        }
        return true;
    }
    ElementPtr _removeAt(typename Cache::iterator position, int32_t, bool deleteRow) {
        const RowPtr row = *position;
        ElementPtr target = _removeRow(row, deleteRow);
        _commitElement(target, deleteRow);
        _rowCache.erase(std::find_if(_rowCache.begin(), _rowCache.end(),
                                     [&](const RowPtr& held) { return held.get() == row.get(); }));
        return target;
    }
    void _updateValue() {
        this->value(_rowCache.empty() ? -1 : this->_keyOf(_rowCache.back()));
    }
    /// A new row between the owner (at the ROLE end) and the target, registered with the
    /// row factory; the owner's end is held without owning.
    RowPtr _newKeyedRow(const CPrstBiLinkKey& key, ElementPtr& target) {
        REF_CLASS& record = *(*target);
        this->_syncKey(target, record);
        CPrstDBSession* session = this->owner()->parentSession();
        using OwnEnd = CPrstLinkUserClassPtr<SRC_CLASS>;
        using FarEnd = CPrstLinkUserClassPtr<REF_CLASS>;
        const OwnEnd own(session, typename OwnEnd::NotOwning(session, this->source()));
        const FarEnd far(session, target, true);
        std::unique_ptr<Row> row;
        if constexpr (ROLE == 0)
            row = std::make_unique<Row>(key, this->columnName(), own, _peerColumn, far,
                                        this->linkTable(), 0, this->owner()->isPersistent());
        else
            row = std::make_unique<Row>(key, _peerColumn, far, this->columnName(), own,
                                        this->linkTable(), 1, this->owner()->isPersistent());
        Row* made = _util->insertLink(std::move(row));
        return RowPtr(record.dbSession(), made);
    }

    Util& util() { return *_util; }
    Cache& _rawRows() { return _rowCache; }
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

} // namespace qel
