// class_a/oodb_persistence/CPrstBiLink2ManyAttr.inl
// The members of CPrstBiLink2ManyAttr, for the units that compile it for one side of a link:
// the owner's source, which declares the instantiation, and the tests' link classes.
#pragma once
#include "class_a/oodb_persistence/CPrstBiLink2ManyAttr.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.inl"

namespace qel {

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::operator=(
    const CPrstBiLink2ManyAttr& other) -> CPrstBiLink2ManyAttr& {
    Base::operator=(other);
    return *this;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::~CPrstBiLink2ManyAttr() {
    if (!_rowCache.empty())
        this->_resetQuietly();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::afterCommitLinks(int32_t side,
                                                                                  int32_t b) {
    if (acts(_guarded(side)))
        _passToRows(RowOp::Commit, b);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::refresh(int32_t side, int32_t b) {
    if (acts(_guarded(side)))
        _passToRows(RowOp::Refresh, b);
    this->refreshIfClean(side, b);
    this->_readSelectText();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::rollback(int32_t side, int32_t b) {
    if (acts(_guarded(side)))
        _passToRows(RowOp::Rollback, b);
    this->reload(side, b);
    this->_readSelectText();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::load(int32_t mode, int32_t side) {
    if (mode == 1 && !acts(side))
        return;
    if (_active == 0) {
        this->_setLoadState(2);
        return;
    }
    Base::load(mode == 2 ? 3 : mode, side);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
std::string CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::describe() const {
    auto* self = const_cast<CPrstBiLink2ManyAttr*>(this);
    return _describeHeader() + this->columnName() + "\n" + self->_describeRows();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::remove() {
    if (_active == 0) {
        _active = 1;
        this->_setLoadState(1);
    }
    _removeAll();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::back() -> ElementPtr {
    if (_rows().empty())
        QEL_THROW(
            CPrstException<11>, "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::back",
            CMessage("Cannot reference link cache element."), CMessage("Link cache is empty."));
    return CDestProxy::far(_rowCache.back());
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::front() -> ElementPtr {
    if (_rows().empty())
        QEL_THROW(
            CPrstException<11>, "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::front",
            CMessage("Cannot reference link cache element."), CMessage("Link cache is empty."));
    return CDestProxy::far(_rowCache.front());
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::push_back(ElementPtr target) {
    this->_requireStoredOwner("CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::push_back");
    _rows();
    // The plain form keeps no keys; its rows carry (0, 0), which a load can read back.
    const RowPtr row = _newKeyedRow(CPrstBiLinkKey(0, 0), target);
    _addRow(row, ROLE);
    this->value(this->_keyOf(row));
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::operator[](int32_t position)
    -> ElementPtr {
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

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
std::string CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_whereClause() const {
    return _whereClauseFor(ROLE == 0 ? CPrstNames::srcAttrName() : CPrstNames::destAttrName(),
                           ROLE == 0 ? CPrstNames::biSrcRef() : CPrstNames::biDestRef());
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
CStringMap CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_selectArgs() const {
    CStringMap arguments;
    arguments[ROLE == 0 ? CPrstNames::srcAttrName() : CPrstNames::destAttrName()] =
        this->columnName();
    arguments.setLong(ROLE == 0 ? CPrstNames::biSrcRef() : CPrstNames::biDestRef(),
                      this->_ownerKey());
    return arguments;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::string(const std::string&) {
    QEL_THROW(CPrstException<15>, "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS>::string",
              CMessage("CCannot deserialize persistent link objects."),
              CMessage("Operation not supported."));
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
std::string CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::describeEntries() {
    CStringMap map;
    int32_t n = 0;
    for (RowPtr& row : _rows())
        map["Entry" + CNumberConversion::int32ToString(n++)] = row->string();
    return map.string();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_resetUtil() {
    _releasePeers();
    _util->reset(_rowCache, _removedRows);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_load(int32_t side) {
    if (!acts(side))
        return;
    std::vector<RowPtr> rows = _util->selectLinks();
    const bool wasEmpty = _rowCache.empty();
    for (RowPtr& row : rows)
        if (_farLoads(row) && (wasEmpty || _takeLoadedRow(row, side)))
            _addRow(row, side);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_commitElement(ElementPtr target,
                                                                                bool deleteTarget) {
    if (!this->ownsElements() || !this->cascade() || !deleteTarget)
        return;
    if (target._tryLoad() && target.get() != nullptr && !target.get()->isDeleted())
        target.get()->remove();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
bool CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_dropRow(const RowPtr& row,
                                                                          int32_t side) {
    _rows(side);
    for (auto it = _rowCache.begin(); it != _rowCache.end(); ++it)
        if (it->get() != nullptr && (*it)->id().equal(row->id())) {
            _rowCache.erase(it);
            return true;
        }
    return false;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::clear() {
    for (size_t n = size(); n > 0; --n)
        pop_back(false);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_appendSelected() {
    for (RowPtr& row : _util->selectLinks())
        _rowCache.push_back(row);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
std::string CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_whereClauseFor(
    const std::string& nameColumn, const std::string& referenceColumn) const {
    const std::string& t = this->linkID().simpleID().prototype();
    std::string text = "(" + t + "." + nameColumn + " = '" + this->columnName() + "' AND " + t +
                       "." + referenceColumn + " = " +
                       CNumberConversion::int32ToString(this->_ownerKey()) + ")";
    if (!this->extraWhere().empty())
        text += " AND (" + this->extraWhere() + ")";
    return text;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_releasePeers() {
    const std::vector<RowPtr> held(_rowCache.begin(), _rowCache.end());
    for (const RowPtr& row : held)
        _releaseFromPeer(row);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_addFromPeer(const RowPtr& row,
                                                                              int32_t side) {
    _rows(side);
    for (auto it = _rowCache.begin(); it != _rowCache.end(); ++it)
        if (it->get() != nullptr && (*it)->id().equal(row->id())) {
            _rowCache.erase(it);
            break;
        }
    _rowCache.push_back(row);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_removeAll() {
    while (!_rows().empty())
        pop_back(true);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_rows(int32_t side) -> Cache& {
    if (this->loadState() == 1)
        this->load(4, side);
    return _rowCache;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_peer(const RowPtr& row) -> Peer& {
    return _peerOf<Peer>(row, "Peer attribute %1 in bi-link collection cannot be found or "
                              "downcast to 'CPrstBiLinkManyAttr'.");
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
bool CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_farLoads(const RowPtr& row) {
    // Rows a load does not take in never load their far record.
    if (row.get() == nullptr || !this->owner()->isPersistent())
        return true;
    ElementPtr far = CDestProxy::far(row);
    try {
        (void)*far;
        return true;
    } catch (CException& e) {
        const CPrstSimpleID& id = far.id().simpleID();
        if (!CPrstDBProxy::foundNone(e, id.prototype(), id.pk()))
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

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_takeEnds(const RowPtr& row) {
    row->setEndMode(ROLE);
    if constexpr (ROLE == 0)
        row->srcEnd().holdWithoutOwning(this->source());
    else
        row->destEnd().holdWithoutOwning(this->source());
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_addRow(const RowPtr& row,
                                                                         int32_t side) {
    if (row.get() != nullptr && this->owner()->isPersistent() && acts(side)) {
        _takeEnds(row);
        // As this side's row: see CPrstBiLinkByIndexAttr::_insert.
        _peer(row)._addFromPeer(row, ROLE);
    }
    _rowCache.push_back(row);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_removeRow(const RowPtr& row,
                                                                            bool deleteRow)
    -> ElementPtr {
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

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
bool CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_releaseFromPeer(
    const RowPtr& row) {
    // A peer that holds the row was reached through it, so the row holds the peer's record.
    if (row.get() == nullptr || !this->owner()->isPersistent() || CDestProxy::held(row) == nullptr)
        return false;
    return _peer(row)._dropRow(row, ROLE);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
bool CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_takeLoadedRow(const RowPtr& row,
                                                                                int32_t side) {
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

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_removeAt(
    typename Cache::iterator position, int32_t, bool deleteRow) -> ElementPtr {
    const RowPtr row = *position;
    ElementPtr target = _removeRow(row, deleteRow);
    _commitElement(target, deleteRow);
    _rowCache.erase(std::find_if(_rowCache.begin(), _rowCache.end(),
                                 [&](const RowPtr& held) { return held.get() == row.get(); }));
    return target;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLink2ManyAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_newKeyedRow(
    const CPrstBiLinkKey& key, ElementPtr& target) -> RowPtr {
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

} // namespace qel
