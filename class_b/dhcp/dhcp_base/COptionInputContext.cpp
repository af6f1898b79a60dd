// class_b/dhcp/dhcp_base/COptionInputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"

#include "class_b/dhcp/dhcp_base/COption.h"

namespace qel {

COptionInputContext::COptionInputContext(const uint8_t* packet, COption* option)
    : _packet(packet), _option(option) {}

COptionInputContext::~COptionInputContext() = default;

const CVendorID& COptionInputContext::_pushVendorID(const CVendorID& id) {
    if (_runs.empty() && id == CVendorID::standard) {
        ++_standardCount;
    } else {
        if (!_runs.empty() && id == *_runs.back().id)
            ++_runs.back().count;
        else
            _runs.push_back({std::make_unique<CVendorID>(id), 1});
        ++_aboveCount;
    }
    return vendorID();
}

void COptionInputContext::_popRun() {
    if (--_runs.back().count == 0)
        _runs.pop_back();
    --_aboveCount;
}

void COptionInputContext::skipped(const qel::CException& failure) {
    if (_skipped++ == 0)
        _firstSkipped.reset(failure.clone());
}

namespace {

/// Whether the id is the standard one: mostly the standard id itself, as pushVendorID hands it
/// out.
inline bool isStandard(const CVendorID& vendorID) {
    return &vendorID == &CVendorID::standard || vendorID == CVendorID::standard;
}

/// The entry, emptied and taken from its list, when it is an option of the tag read under the
/// standard vendor id; else empty, and the entry stays.
inline COptionPtr takeEntry(COptionPtr& entry, uint32_t tag, const CVendorID& vendorID) {
    COption* const option = entry.get();
    if (option == nullptr || option->tag() != tag || !isStandard(vendorID))
        return COptionPtr();
    // The members a container's entry left aside are empty entries of its list, which
    // emptying passes over.
    option->clearValues();
    return std::move(entry);
}

} // namespace

COptionPtr COptionInputContext::takeSpare(uint32_t tag, const COption& container,
                                          const CVendorID& vendorID) {
    if (_spares == nullptr || &container != _option)
        return COptionPtr();
    // The last spare container's read is over.
    _memberOwner = nullptr;
    if (_nextSpare >= _spares->size())
        return COptionPtr();
    const size_t entry = _nextSpare++;
    COptionPtr taken = takeEntry((*_spares)[entry], tag, vendorID);
    if (_spareMemberRanges != nullptr && taken.isValid())
        _offerMembersOf(*taken.get(), entry);
    return taken;
}

void COptionInputContext::_offerMembersOf(const COption& spare, size_t entry) {
    if (entry >= _spareMemberRanges->size())
        return;
    const Range& range = (*_spareMemberRanges)[entry];
    if (range.count == 0)
        return;
    _memberOwner = &spare;
    _nextMember = range.first;
    _memberEnd = size_t{range.first} + range.count;
}

COptionPtr COptionInputContext::takeSpareMember(uint32_t tag, const COption& container,
                                                const CVendorID& vendorID) {
    if (&container != _memberOwner || _nextMember >= _memberEnd)
        return COptionPtr();
    return takeEntry((*_spareMembers)[_nextMember++], tag, vendorID);
}

} // namespace qel
