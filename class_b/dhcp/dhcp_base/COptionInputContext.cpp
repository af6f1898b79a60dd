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

COptionPtr COptionInputContext::takeSpare(uint32_t tag, const COption& container,
                                          const CVendorID& vendorID) {
    if (_spares == nullptr || &container != _option || _nextSpare >= _spares->size())
        return COptionPtr();
    const size_t entry = _nextSpare++;
    COptionPtr& spare = (*_spares)[entry];
    if (!spare.isValid() || spare.get()->tag() != tag || !(vendorID == CVendorID::standard))
        return COptionPtr();
    COptionPtr taken = std::move(spare);
    COption* const option = taken.get();
    // The members kept aside are empty entries of its list, which emptying passes over.
    option->clearValues();
    if (_spareMemberRanges != nullptr)
        _offerMembersOf(*option, entry);
    return taken;
}

void COptionInputContext::_offerMembersOf(const COption& spare, size_t entry) {
    _memberOwner = nullptr;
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
    COptionPtr& spare = (*_spareMembers)[_nextMember++];
    if (!spare.isValid() || spare.get()->tag() != tag || !(vendorID == CVendorID::standard))
        return COptionPtr();
    COptionPtr taken = std::move(spare);
    taken.get()->clearValues();
    return taken;
}

} // namespace qel
