// class_a/oodb_persistence/CPrstLink2ManyAttr.inl
// The members of CPrstLink2ManyAttr, for the units that compile it for an owner and element
// class: the owner's source, which declares the instantiation, and the tests' link classes.
#pragma once
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.h"

namespace qel {

template <class SRC_CLASS, class REF_CLASS>
CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::CPrstLink2ManyAttr(
    const std::string& column, const std::string& table, const CPrstID& linkID, SRC_CLASS* owner,
    const std::string& linkTable, const std::string& extraWhere)
    : FK(column, table, owner), _src(owner), _linkID(linkID), _extraWhere(extraWhere),
      _linkTable(linkTable) {
    _checkName(column);
    _checkName(linkTable);
    _util = std::make_unique<Util>(this);
    this->value(_linkID.simpleID().pk());
}

template <class SRC_CLASS, class REF_CLASS>
CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::CPrstLink2ManyAttr(const CPrstLink2ManyAttr& other,
                                                             SRC_CLASS* owner)
    : FK(other, owner), _src(owner), _linkID(other._linkID), _extraWhere(other._extraWhere),
      _linkTable(other._linkTable), _loadState(other._loadState == 0 ? 0 : 1),
      _ownsElements(other._ownsElements) {
    // The copy reads the rows of the same link on first use, as a loaded source did.
    _util = std::make_unique<Util>(this);
    this->value(_linkID.simpleID().pk());
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::operator=(const CPrstLink2ManyAttr& other)
    -> CPrstLink2ManyAttr& {
    if (&other == this)
        return *this;
    _linkID = other._linkID;
    _extraWhere = other._extraWhere;
    _linkTable = other._linkTable;
    _loadState = 0;
    _ownsElements = other._ownsElements;
    this->value(_linkID.simpleID().pk());
    FK::operator=(other);
    return *this;
}

template <class SRC_CLASS, class REF_CLASS>
CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::~CPrstLink2ManyAttr() {
    if (!_linkCache.empty())
        _resetQuietly();
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::commit(int32_t a, int32_t b) {
    this->store(a, b);
    _writeSelectText(this->columnName());
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::refresh(int32_t a, int32_t b) {
    _util->refreshLinks(_cache(), a, b);
    this->refreshIfClean(a, b);
    _readSelectText();
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::rollback(int32_t a, int32_t b) {
    _util->rollbackLinks(_cache(), a, b);
    this->reload(a, b);
    _readSelectText();
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::load(int32_t mode, int32_t argument) {
    if (mode == 4)
        mode = this->isDirty() ? 0 : 1;
    switch (mode) {
    case 3:
        _loadState = 1;
        return;
    case 0:
        _loadState = 2;
        _load(argument);
        return;
    case 1:
    case 2:
        _loadState = 2;
        _resetUtil();
        _load(argument);
        return;
    default:
        return;
    }
}

template <class SRC_CLASS, class REF_CLASS>
std::string CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::describe() const {
    auto* self = const_cast<CPrstLink2ManyAttr*>(this);
    return "Attributes of the CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::" + this->columnName() +
           "\n" + _util->describeLinks(self->_cache());
}

template <class SRC_CLASS, class REF_CLASS>
std::string CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::describeKeys() const {
    CStringMap map;
    map[CPrstNames::srcAttrRef()] = this->owner()->id().simpleID().prototype();
    return map.string();
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::remove() {
    while (!_cache().empty())
        pop_back(true);
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::addConstraint(std::string& where) {
    if (!where.empty())
        where += ",";
    where += _linkTable;
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::pop_back(bool remove) -> ElementPtr {
    if (_cache().empty())
        QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::pop_back",
                  CMessage("Cannot remove link cache element."), CMessage("Link cache is empty."));
    RowPtr row = _linkCache.back();
    _linkCache.pop_back();
    _updateKey();
    ElementPtr element = _util->releaseLink(remove, row, _removed);
    _commitElement(element, remove);
    return element;
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::pop_front(bool remove) -> ElementPtr {
    if (_cache().empty())
        QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::pop_front",
                  CMessage("Cannot remove link cache element."), CMessage("Link cache is empty."));
    RowPtr row = _linkCache.front();
    _linkCache.pop_front();
    _updateKey();
    ElementPtr element = _util->releaseLink(remove, row, _removed);
    _commitElement(element, remove);
    return element;
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::back() -> ElementPtr {
    if (_cache().empty())
        QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::back",
                  CMessage("Cannot reference link cache element."),
                  CMessage("Link cache is empty."));
    return _linkCache.back()->_refPtr();
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::front() -> ElementPtr {
    if (_cache().empty())
        QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::front",
                  CMessage("Cannot reference link cache element."),
                  CMessage("Link cache is empty."));
    return _linkCache.front()->_refPtr();
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::push_back(REF_CLASS* object) {
    _requireStoredOwner("CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::push_back");
    push_back(ElementPtr(this->owner()->dbSession(), object));
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::push_back(ElementPtr element) {
    _requireStoredOwner("CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::push_back");
    REF_CLASS& target = *(*element);
    _syncKey(element, target);
    Link* row = _util->insertLink(std::make_unique<Link>(this->columnName(), _src, Link::noBiLink(),
                                                         element, _linkTable,
                                                         this->owner()->isPersistent()));
    RowPtr pointer(target.dbSession(), row);
    _cache().push_back(pointer);
    this->value(row->primaryKey());
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::operator[](int32_t index) -> ElementPtr {
    Cache& cache = _cache();
    int32_t passed = 0;
    auto it = cache.begin();
    if (index >= 0)
        for (; passed < index && it != cache.end(); ++passed)
            ++it;
    if (index < 0 || it == cache.end())
        QEL_THROW(CPrstException<11>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::operator[]",
                  CMessage("Cannot reference element %1 within range <0,%2>.") << index << passed,
                  CMessage("Out of bounds."));
    return (*it)->_refPtr();
}

template <class SRC_CLASS, class REF_CLASS>
std::string CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_whereClause() const {
    const std::string& t = _linkID.simpleID().prototype();
    std::string text = "(" + t + "." + CPrstNames::srcAttrName() + " = '" + this->columnName() +
                       "' AND " + t + "." + CPrstNames::srcAttrRef() + " = " +
                       CNumberConversion::int32ToString(_ownerKey()) + ")";
    if (!_extraWhere.empty())
        text += " AND (" + _extraWhere + ")";
    return text;
}

template <class SRC_CLASS, class REF_CLASS>
CStringMap CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_selectArgs() const {
    CStringMap arguments;
    arguments[CPrstNames::srcAttrName()] = this->columnName();
    arguments.setLong(CPrstNames::srcAttrRef(), _ownerKey());
    return arguments;
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::string(const std::string&) {
    QEL_THROW(CPrstException<15>, "CPrstLink2ManyAttr<SRC_CLASS,REF_CLASS>::string",
              CMessage("Cannot deserialize persistent collections."),
              CMessage("Operation not supported."));
}

template <class SRC_CLASS, class REF_CLASS>
std::string CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::describeEntries() {
    CStringMap map;
    int32_t n = 0;
    for (RowPtr& row : _cache())
        map["Entry" + CNumberConversion::int32ToString(n++)] = row->string();
    return map.string();
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_load(int32_t) {
    // Rows refer to stored owners only: one without a key yet has none to read.
    if (_ownerKey() < 0)
        return;
    std::vector<RowPtr> rows = _util->selectLinks();
    const bool wasEmpty = _linkCache.empty();
    for (RowPtr& row : rows)
        if (wasEmpty || _mergeCheck(row))
            _linkCache.push_back(row);
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_commitElement(ElementPtr element, bool remove) {
    if (!_ownsElements || !this->cascade() || !remove)
        return;
    if (element._tryLoad() && element.get() != nullptr && !element.get()->isDeleted())
        element.get()->remove();
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_cache() -> Cache& {
    if (_loadState == 1)
        load(4, 2);
    return _linkCache;
}

template <class SRC_CLASS, class REF_CLASS>
auto CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::erase(typename Cache::iterator position, bool remove)
    -> ElementPtr {
    ElementPtr element = _util->releaseLink(remove, *position, _removed);
    _commitElement(element, remove);
    _linkCache.erase(position);
    return element;
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_requireStoredOwner(const char* method) const {
    const CPrstUserBase* owner = this->owner();
    if (!owner->isPersistent() || owner->id().simpleID().pk() < 0)
        QEL_THROW(CPrstException<3>, method,
                  CMessage("Cannot link elements to object of type '%1'.")
                      << owner->userClassName(),
                  CMessage("The object is not stored yet."));
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_writeSelectText(const std::string& column) {
    if (!this->owner()->isPersistent())
        return;
    const std::string key = column + CPrstNames::scSuffix();
    std::string text;
    this->dbProxy()->toFunctor().convertTo(key, _whereClause(), text);
    (*this->record())[key] = text;
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_readSelectText() {
    if (!this->owner()->isPersistent())
        return;
    const std::string key = this->columnName() + CPrstNames::scSuffix();
    std::string text;
    this->dbProxy()->fromFunctor().convertFrom(key, this->record()->get(key), text);
}

template <class SRC_CLASS, class REF_CLASS>
void CPrstLink2ManyAttr<SRC_CLASS, REF_CLASS>::_resetQuietly() noexcept {
    try {
        _resetUtil();
    } catch (...) {
    }
}

} // namespace qel
