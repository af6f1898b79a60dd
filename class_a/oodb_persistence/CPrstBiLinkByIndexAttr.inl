// class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl
// The members of CPrstBiLinkByIndexAttr, for the units that compile it for one side of a link:
// the owner's source, which declares the instantiation, and the tests' link classes.
#pragma once
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.h"
#include "class_a/oodb_persistence/CPrstBiLink2ManyAttr.inl"

namespace qel {

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::operator=(
    const CPrstBiLinkByIndexAttr& other) -> CPrstBiLinkByIndexAttr& {
    Base::operator=(other);
    return *this;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::~CPrstBiLinkByIndexAttr() {
    if (!_keyMap.empty())
        this->_resetQuietly();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::insert(const CPrstBiLinkKey& key,
                                                                          ElementPtr target) {
    this->_requireStoredOwner("CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::insert");
    _keys();
    const RowPtr row = this->_newKeyedRow(key, target);
    _insert(key, row, ROLE, true);
    _updateValue();
    this->value(this->_keyOf(row));
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::remove(const CPrstBiLinkKey& key,
                                                                          bool deleteRow)
    -> ElementPtr {
    auto it = _keys().find(key);
    if (it == _keyMap.end() || !it->second._tryLoad())
        QEL_THROW(CPrstException<11>,
                  "CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::remove",
                  CMessage("Unable to find element indexed by <%1,%2>. There are %3 elements "
                           "in the cache: %4.")
                      << key.index << key.sequence << static_cast<uint32_t>(_keyMap.size())
                      << _keysText(),
                  CMessage("Element deleted or index out of bounds."));
    ElementPtr target = _removeKeyed(it, deleteRow);
    _updateValue();
    return target;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::operator[](
    const CPrstBiLinkKey& key) -> ElementPtr {
    auto it = _keys().find(key);
    if (it == _keyMap.end())
        QEL_THROW(CPrstException<14>,
                  "CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::operator[]",
                  CMessage("Unable to find element indexed by <%1,%2>. Existing elements "
                           "are: %3.")
                      << key.index << key.sequence << _keysText(),
                  CMessage("Element does not exist."));
    ElementPtr target = CDestProxy::far(it->second);
    if (target.get() == nullptr && !target._hasRecord())
        QEL_THROW(CPrstException<11>,
                  "CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::operator[]",
                  CMessage("Unable to find element indexed by <%1,%2>. Existing elements "
                           "are: %3.")
                      << key.index << key.sequence << _keysText(),
                  CMessage("This type of indexing is not supported by this object."));
    return target;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
std::string CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_keysText() const {
    std::string text;
    for (const auto& entry : _keyMap)
        text += "<" + std::to_string(entry.first.index) + "," +
                std::to_string(entry.first.sequence) + ">,";
    return text;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_insertFromPeer(
    const CPrstBiLinkKey& key, const RowPtr& row, int32_t side) {
    _keys(side);
    _keyMap.erase(key);
    _keyMap.emplace(key, row);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
auto CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::pop_back(bool) -> ElementPtr {
    QEL_THROW(CPrstException<11>,
              "CPrstBiLink2ManyAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::pop_back",
              CMessage("Cannot remove element."),
              CMessage("This method is not supported for this container."));
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_resetUtil() {
    _releasePeers();
    _util->reset(_keyMap, this->_removedQueue());
    Base::_resetUtil();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_load(int32_t side) {
    if (!Base::acts(side))
        return;
    std::vector<RowPtr> rows = _util->selectLinks();
    const bool wasEmpty = _keyMap.empty();
    for (RowPtr& row : rows)
        if (this->_farLoads(row) && (wasEmpty || _takeLoadedKeyedRow(row, side)))
            _insert(row->key(), row, side, false);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
bool CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_dropRow(
    const typename Base::RowPtr& row, int32_t side) {
    _keys(side);
    for (auto it = _keyMap.begin(); it != _keyMap.end(); ++it)
        if (it->second.get() != nullptr && it->second->id().equal(row->id())) {
            _keyMap.erase(it);
            return true;
        }
    return false;
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::clear() {
    for (size_t n = size(); n > 0; --n)
        remove(_keyMap.begin()->first, false);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_releasePeers() {
    std::vector<RowPtr> held;
    for (auto& entry : _keyMap)
        held.push_back(entry.second);
    for (const RowPtr& row : held)
        this->_releaseFromPeer(row);
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
void CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_removeAll() {
    KeyMap& keys = _keys();
    for (auto& entry : keys) {
        ElementPtr target = this->_removeRow(entry.second, true);
        this->_commitElement(target, true);
    }
    keys.clear();
    _updateValue();
}

template <class SRC_CLASS, class REF_CLASS, template <class, class> class REF_LINK, int ROLE>
bool CPrstBiLinkByIndexAttr<SRC_CLASS, REF_CLASS, REF_LINK, ROLE>::_releaseFromPeer(
    const RowPtr& row) {
    if (row.get() == nullptr || !this->owner()->isPersistent() || CDestProxy::held(row) == nullptr)
        return false;
    return _keyedPeer(row)._dropRow(row, ROLE);
}

} // namespace qel
