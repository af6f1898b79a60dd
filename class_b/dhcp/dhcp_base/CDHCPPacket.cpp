// class_b/dhcp/dhcp_base/CDHCPPacket.cpp
#include "class_b/dhcp/dhcp_base/CDHCPPacket.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COption.h"

#include <cstring>
#include <new>

namespace qel {

CDHCPPacket::CDHCPPacket(const std::string& name, CDHCPContext* context, uint64_t initialSize)
    : _context(context), _rawLength(initialSize), _raw(new unsigned char[initialSize]),
      _dirtyEnd(initialSize), _name(name) {}

CDHCPPacket::CDHCPPacket(const std::string& name, CDHCPContext* context, uint64_t initialSize,
                         Leftovers&& left)
    : _kept(std::move(left.kept)), _context(context), _rawLength(initialSize),
      _raw(left.raw != nullptr ? std::move(left.raw)
                               : std::unique_ptr<unsigned char[]>(new unsigned char[initialSize])),
      _dirtyEnd(initialSize), _name(left.name == name ? std::move(left.name) : name) {}

CDHCPPacket::~CDHCPPacket() = default;

void CDHCPPacket::_leave(Leftovers& left, uint64_t initialSize) {
    for (KeptOption& kept : _kept) {
        if (kept.option.count() == 1)
            kept.option.get()->clearValues();
        else
            kept = KeptOption();
    }
    left.kept = std::move(_kept);
    if (_rawLength == initialSize) {
        left.raw = std::move(_raw);
        _rawLength = 0;
        _dirtyEnd = 0;
    }
    left.name = std::move(_name);
}

COptionPtr CDHCPPacket::_keptOption(size_t slot, uint64_t generation) {
    if (slot >= _kept.size() || !_reusable(_kept[slot], generation, 1)) return COptionPtr();
    COption* option = _kept[slot].option.get();
    option->clearValues();
    option->setParent(nullptr);
    return _kept[slot].option;
}

COptionPtr CDHCPPacket::_keptAsItIs(size_t slot, uint64_t generation) {
    const COptionPtr* kept = _keptAt(slot, generation);
    return kept != nullptr ? *kept : COptionPtr();
}

template <bool keepValues>
bool CDHCPPacket::_inPlace(size_t first, const COptionPtr* held, size_t count,
                           uint64_t generation) {
    if (first + count > _kept.size()) return false;
    for (size_t i = 0; i < count; ++i) {
        const KeptOption& kept = _kept[first + i];
        if (held[i].get() != kept.option.get() || !_reusable(kept, generation, 2)) return false;
    }
    for (size_t i = 0; i < count; ++i) {
        COption* option = held[i].get();
        if constexpr (!keepValues)
            option->clearValues();
        option->setParent(nullptr);
    }
    return true;
}

template <bool keepValues>
bool CDHCPPacket::_allBut(COption& store, size_t first, size_t count, uint64_t generation) {
    std::vector<COptionPtr>& members = store.storage<COptionPtr>();
    if (members.size() < count ||
        !_inPlace<keepValues>(first, members.data(), count, generation)) {
        store.clearValues();
        return false;
    }
    store.clearValuesFrom(count);
    return true;
}

bool CDHCPPacket::_keepFirstOf(COption& store, size_t first, size_t count, uint64_t generation) {
    return _allBut<true>(store, first, count, generation);
}

CDHCPPacket::SpareScope::~SpareScope() {
    _packet._dropSpares();
    if (!_packet._areaNoted)
        _packet._area.clear();
}

void CDHCPPacket::_dropSpareMembers() {
    // A member not taken leaves as its container's emptying would have let it go.
    for (COptionPtr& member : _spareMembers)
        if (COption* option = member.get())
            option->setParent(nullptr);
    _spareMembers.clear();
}

[[gnu::always_inline]] inline bool CDHCPPacket::_unchanged(const COptionPtr& member,
                                                           const AreaMember& was,
                                                           const COption* parent) const {
    const COption* option = member.get();
    return option != nullptr && option == was.option && member.count() == was.holders &&
           option->sharesDefinition() && &option->definition() == was.definition &&
           option->parent() == parent && option->context() == _context;
}

void CDHCPPacket::_takeSpareMembers(COption& spare, const AreaMember& was, size_t membersFirst,
                                    size_t entry) {
    std::vector<COptionPtr>& own = spare.storage<COptionPtr>();
    if (own.size() < was.memberCount)
        return;
    if (_spareMemberRanges.size() < _area.size())
        _spareMemberRanges.resize(_area.size());
    _spareMemberRanges[entry] = {static_cast<uint32_t>(_spareMembers.size()), was.memberCount};
    // Each member taken out leaves an empty entry, which the container's emptying passes over.
    for (uint32_t j = 0; j < was.memberCount; ++j) {
        _spareMembers.emplace_back();
        if (_unchanged(own[j], _areaMembers[membersFirst + j], &spare))
            _spareMembers.back() = std::move(own[j]);
    }
}

void CDHCPPacket::_takeSpares(std::vector<COptionPtr>& members, size_t first,
                              uint64_t generation) {
    _dropSpares();
    if (_area.empty() || first != _areaFirst || generation != _areaGeneration ||
        members.size() < first + _area.size())
        return;
    // Options appended since stay in the store, and go with the read's emptying.
    size_t membersFirst = 0;
    for (size_t k = 0; k < _area.size(); ++k) {
        COptionPtr& member = members[first + k];
        const AreaMember& was = _area[k];
        const size_t own = membersFirst;
        membersFirst += was.memberCount;
        if (!_unchanged(member, was, nullptr)) {
            _spares.emplace_back();
            continue;
        }
        if (was.memberCount != 0)
            _takeSpareMembers(*member.get(), was, own, k);
        _spares.push_back(std::move(member));
    }
}

bool CDHCPPacket::_offerSpares(COptionInputContext& input, const std::vector<COptionPtr>& members,
                               size_t first) {
    if (members.size() != first)
        return false;
    if (!_spares.empty()) {
        input.offerSpares(&_spares);
        if (!_spareMembers.empty())
            input.offerSpareMembers(&_spareMembers, &_spareMemberRanges);
    }
    return true;
}

void CDHCPPacket::_noteArea(const std::vector<COptionPtr>& members, size_t first,
                            uint64_t generation) {
    _dropSpares();
    _area.clear();
    _areaMembers.clear();
    for (size_t i = first; i < members.size(); ++i) {
        const COption* option = members[i].get();
        // A container is a spare as a leaf is: taking it lets its members go, as its
        // destruction would, but for those its own read may take again.
        if (option == nullptr || !option->sharesDefinition()) {
            _area.emplace_back();
            continue;
        }
        uint32_t memberCount = 0;
        if (option->boundTo<COptionPtr>()) {
            const std::vector<COptionPtr>& own = option->storage<COptionPtr>();
            memberCount = static_cast<uint32_t>(own.size());
            for (const COptionPtr& member : own) {
                const COption* inner = member.get();
                if (inner == nullptr || !inner->sharesDefinition())
                    _areaMembers.emplace_back();
                else
                    _areaMembers.push_back({inner, member.count(), 0, &inner->definition()});
            }
        }
        _area.push_back({option, members[i].count(), memberCount, &option->definition()});
    }
    _areaFirst = first;
    _areaGeneration = generation;
    _areaNoted = true;
}

void CDHCPPacket::_keepOption(size_t slot, const COptionPtr& option, uint64_t generation) {
    if (slot >= _kept.size()) _kept.resize(slot + 1);
    KeptOption& kept = _kept[slot];
    kept.option = option;
    kept.generation = generation;
    kept.definition = option.isValid() ? &option.get()->definition() : nullptr;
}

unsigned char* CDHCPPacket::setPkt(const unsigned char* bytes, uint64_t length) {
    // Bytes inside the buffer (a packet reading what it holds) fit it, so it does not grow and
    // free them; they may overlap their new place.
    createPkt(length);
    if (length != 0) std::memmove(_raw.get(), bytes, length);
    if (_rawLength > length) std::memset(_raw.get() + length, 0, _rawLength - length);
    _dirtyEnd = length;
    return _raw.get();
}

void CDHCPPacket::createPkt(uint64_t size) {
    const uint64_t wanted = size == 0 ? 1 : size;
    if (_rawLength >= wanted) return;
    unsigned char* grown = new (std::nothrow) unsigned char[wanted];
    if (!grown)
        QEL_THROW_SEV(qel::CException, qel::CException::Warning, "CDHCPPacket::createPkt",
                      qel::CMessage("Cannot get a raw packet of %1 bytes.") << std::to_string(wanted),
                      qel::CMessage("Not enough memory."));
    _raw.reset(grown);
    _rawLength = wanted;
    _dirtyEnd = wanted;
}

unsigned char* CDHCPPacket::clearPkt(uint64_t size) {
    createPkt(size);
    std::memset(_raw.get(), 0, _rawLength);
    _dirtyEnd = 0;
    return _raw.get();
}

unsigned char* CDHCPPacket::zeroedPkt(uint64_t size) {
    if (_rawLength < size || _rawLength == 0) createPkt(size); // a write reuses its buffer
    const uint64_t zeroed = size == 0 ? 1 : size;
    std::memset(_raw.get(), 0, zeroed);
    // What follows may write anywhere in them.
    if (_dirtyEnd < zeroed) _dirtyEnd = zeroed;
    return _raw.get();
}

void CDHCPPacket::string(const std::string& text) {
    qel::CHexStore bytes(text, "-");
    if (_rawLength < bytes.size()) createPkt(bytes.size());
    if (!bytes.isEmpty()) std::memcpy(_raw.get(), bytes.data(), bytes.size());
    _rawLength = bytes.size();
    _dirtyEnd = _rawLength;
}

std::string CDHCPPacket::string() const {
    return qel::CHexStore(_raw.get(), _rawLength, "-").string();
}

std::string CDHCPPacket::dumpText(const unsigned char* bytes, uint64_t length) {
    if (length <= kDumpLimit) return qel::CHexStore(bytes, length, "-").string();
    return qel::CHexStore(bytes, kDumpLimit, "-").string() + "-... (" + std::to_string(length) +
           " bytes)";
}

void CDHCPPacket::_report(qel::CException& e) const {
    qel::CControllerReport::report(_context != nullptr ? _context->controller() : nullptr, e);
}

void CDHCPPacket::_reportForeign(const char* method, const qel::CMessage& message) const {
    std::string reason = "Unknown exception.";
    try {
        throw;
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        // Nothing to read from it: the reason above stands.
    }
    try {
        QEL_THROW(qel::CException, method, message, qel::CMessage("%1") << reason);
    } catch (qel::CException& e) {
        _report(e);
    }
}

void CDHCPPacket::_reportSkipped(const COptionInputContext& input) {
    const qel::CException* first = input.firstSkipped();
    if (first == nullptr) return;
    std::unique_ptr<qel::CException> copy(first->clone());
    _readFailed(*copy);
    if (_keepReadFailures) _readFailures += input.skippedCount() - 1;
}

void CDHCPPacket::_readFailed(qel::CException& e) {
    if (!_keepReadFailures) {
        _report(e);
        return;
    }
    if (_readFailure == nullptr) _readFailure.reset(e.clone());
    ++_readFailures;
}

void CDHCPPacket::_startRead() {
    _readFailure.reset();
    _readFailures = 0;
}

} // namespace qel
