// class_b/dhcp/dhcp_base/CStorageOption.inl
// The members of CStorageOption, for the unit that compiles the concrete option classes
// (CStorageOptions.cpp).
#pragma once
#include "class_b/dhcp/dhcp_base/CStorageOption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"

#include <utility>

namespace qel {

template <class T, class IO, int32_t code>
CStorageOption<T, IO, code>::CStorageOption(CDHCPContext* context, uint32_t tag)
    : COption(context, tag, nullptr), _io(context) {
    _bindValues(typeid(T), static_cast<Values*>(this));
    Values::reserve(5);
    attributes().type().type() = code;
}

template <class T, class IO, int32_t code>
CStorageOption<T, IO, code>::CStorageOption(CDHCPContext* context,
                                            std::shared_ptr<const COptionAttributes> definition)
    : COption(context, std::move(definition)), _io(context) {
    _bindValues(typeid(T), static_cast<Values*>(this));
    Values::reserve(5);
}

template <class T, class IO, int32_t code>
CStorageOption<T, IO, code>::CStorageOption(const CStorageOption& other)
    : COption(other), Values(), _io(other._io) {
    _bindValues(typeid(T), static_cast<Values*>(this));
    Values::reserve(5);
    if constexpr (keepsRaw)
        _io.clearRaw();
}

template <class T, class IO, int32_t code> CStorageOption<T, IO, code>::~CStorageOption() {
    _releaseMembers();
}

template <class T, class IO, int32_t code> void CStorageOption<T, IO, code>::_releaseMembers() {
    if constexpr (isContainer) {
        // One pass: each member, from the last, no longer points here, then leaves.
        Values& members = *this;
        while (!members.empty()) {
            COption* member = members.back().get();
            if (member != nullptr && member->parent() == this)
                member->setParent(nullptr);
            members.pop_back();
        }
    } else {
        Values::clear();
    }
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::_detachMembers(size_t first) {
    if constexpr (isContainer) {
        Values& members = *this;
        for (size_t i = first; i < members.size(); ++i)
            if (members[i].isValid() && members[i].get()->parent() == this)
                members[i].get()->setParent(nullptr);
    }
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::string(const std::string& text) {
    COptionInputContext context(nullptr, this);
    string(text, context);
}

template <class T, class IO, int32_t code>
std::string CStorageOption<T, IO, code>::string() const {
    return _io.valueText(*this, *this, false);
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::setContext(CDHCPContext* context) {
    COption::setContext(context);
    _io.setContext(context);
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::assignValues(const COption& other) {
    const Values& source = other.template storage<T>();
    if (&source == static_cast<const Values*>(this))
        return;
    _detachMembers();
    Values::operator=(source);
    if constexpr (keepsRaw) {
        if (const auto* same = dynamic_cast<const CStorageOption*>(&other))
            _io.copyRaw(same->_io);
        else
            _io.clearRaw();
    }
}

template <class T, class IO, int32_t code> void CStorageOption<T, IO, code>::clearValues() {
    _releaseMembers();
    if constexpr (keepsRaw)
        _io.clearRaw();
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::clearValuesFrom(size_t first) {
    if (first >= Values::size())
        return;
    _detachMembers(first);
    Values::erase(Values::begin() + static_cast<std::ptrdiff_t>(first), Values::end());
    if constexpr (keepsRaw)
        _io.clearRaw();
}

template <class T, class IO, int32_t code> void CStorageOption<T, IO, code>::reset() {
    clearValues();
    shareDefinition(blankDefinition());
    setParent(nullptr);
}

template <class T, class IO, int32_t code>
COptionPtr CStorageOption<T, IO, code>::clone(CDHCPContext* context, COption* parent) const {
    COptionFactoryPtr factory = context->familyProvider()->optionFactory();
    COptionPtr copy = factory->createLikeOption(*this);
    COption& target = *copy.get();
    target = *this;
    copy->clearValues();
    copy->setParent(parent);
    copy->setContext(context);
    if constexpr (isContainer) {
        COption* memberParent = copy->isEncapsulating() ? copy.get() : nullptr;
        auto& list = copy->template storage<COptionPtr>();
        for (const COptionPtr& member : static_cast<const Values&>(*this))
            list.push_back(member->clone(context, memberParent));
        if constexpr (keepsRaw)
            if (auto* same = dynamic_cast<CStorageOption*>(copy.get()))
                same->_io.copyRaw(_io);
    } else {
        copy->template storage<T>() = static_cast<const Values&>(*this);
    }
    return copy;
}

template <class T, class IO, int32_t code>
const uint8_t* CStorageOption<T, IO, code>::fullInput(const uint8_t* data, uint32_t available,
                                                      COptionInputContext& context) {
    int32_t tag = -1;
    return _io.fullInput(data, available, tag, *this, *this, context);
}

template <class T, class IO, int32_t code>
uint8_t* CStorageOption<T, IO, code>::fullOutput(uint8_t* out, uint32_t space,
                                                 COptionOutputContext& context) {
    // The tag read once for the filter and the header; a leaf converter's write is in line.
    const uint32_t tag = this->tag();
    if constexpr (IO::kUsualOutput) {
        // The usual option without a call; everything else by a tail call.
        if (context.writesAtOnce(this->context(), tag))
            if (uint8_t* end = _io.usualFullOutput(out, space, static_cast<int32_t>(tag), *this,
                                                   *this))
                return end;
        return _filteredFullOutput(out, space, context);
    } else {
        if (!context.writesAtOnce(this->context(), tag))
            return _filteredFullOutput(out, space, context);
        return _io.fullOutput(out, space, static_cast<int32_t>(tag), *this, *this, context);
    }
}

template <class T, class IO, int32_t code>
uint8_t* CStorageOption<T, IO, code>::_filteredFullOutput(uint8_t* out, uint32_t space,
                                                          COptionOutputContext& context) {
    const uint32_t tag = this->tag();
    if (!context.writes(this->context(), tag))
        return out;
    return _io.fullOutput(out, space, static_cast<int32_t>(tag), *this, *this, context);
}

template <class T, class IO, int32_t code>
const uint8_t* CStorageOption<T, IO, code>::valueInput(const uint8_t* data, uint32_t length,
                                                       COptionInputContext& context) {
    return _io.valueInput(data, length, *this, *this, context);
}

template <class T, class IO, int32_t code>
uint8_t* CStorageOption<T, IO, code>::valueOutput(uint8_t* out, uint32_t space,
                                                  COptionOutputContext& context) {
    if (!_writes(context))
        return out;
    return _io.valueOutput(out, space, *this, *this, context);
}

template <class T, class IO, int32_t code>
uint32_t CStorageOption<T, IO, code>::valueLength() const {
    return _io.valueSize(*this, *this);
}

template <class T, class IO, int32_t code>
uint32_t CStorageOption<T, IO, code>::valueCount() const {
    return static_cast<uint32_t>(Values::size());
}

template <class T, class IO, int32_t code> void CStorageOption<T, IO, code>::adoptChildren() {
    if constexpr (isContainer) {
        COption* parent = isEncapsulating() ? this : nullptr;
        for (COptionPtr& member : static_cast<Values&>(*this))
            member->setParent(parent);
    }
}

template <class T, class IO, int32_t code>
bool CStorageOption<T, IO, code>::defined(const CTagPath& path, int32_t type,
                                          uint32_t depth) const {
    return CFindHelper<T>().defined(*this, path, type, depth);
}

template <class T, class IO, int32_t code>
uint32_t CStorageOption<T, IO, code>::instanceCount(const CTagPath& path, int32_t type) const {
    return CFindHelper<T>().instanceCount(*this, path, type);
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::erase(const CTagPath& path, uint32_t depth) {
    CFindHelper<T>().erase(*this, path, depth);
}

template <class T, class IO, int32_t code>
COptionPtr CStorageOption<T, IO, code>::append(COptionPtr option, const CTagPath& path) {
    return CFindHelper<T>().append(*this, std::move(option), path);
}

template <class T, class IO, int32_t code>
COptionPtr CStorageOption<T, IO, code>::overwrite(COptionPtr option, const CTagPath& path) {
    return CFindHelper<T>().overwrite(*this, option, path);
}

template <class T, class IO, int32_t code>
int32_t CStorageOption<T, IO, code>::findInstance(const CTagPath& path, COptionPtr& result,
                                                  int32_t previous, int32_t type) const {
    return CFindHelper<T>().findInstance(*this, path, result, previous, type);
}

template <class T, class IO, int32_t code>
COptionPtr CStorageOption<T, IO, code>::find(const CTagPath& path, int32_t type,
                                             uint32_t depth) const {
    return CFindHelper<T>().find(*this, path, type, depth);
}

template <class T, class IO, int32_t code>
bool CStorageOption<T, IO, code>::find(const CTagPath& path, COptionPtr& result, int32_t type,
                                       uint32_t depth) const {
    return CFindHelper<T>().find(*this, path, result, type, depth);
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::string(const std::string& text, COptionInputContext& context) {
    _io.set(text, *this, *this, context, false);
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::json(const std::string& text, COptionInputContext& context) {
    _io.set(text, *this, *this, context, true);
}

template <class T, class IO, int32_t code>
void CStorageOption<T, IO, code>::json(const std::string& text) {
    COptionInputContext context(nullptr, this);
    json(text, context);
}

template <class T, class IO, int32_t code> std::string CStorageOption<T, IO, code>::json() const {
    return _io.valueText(*this, *this, true);
}

} // namespace qel
