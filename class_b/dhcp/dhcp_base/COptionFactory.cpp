// class_b/dhcp/dhcp_base/COptionFactory.cpp
#include "class_b/dhcp/dhcp_base/COptionFactory.h"

#include "class_a/standard/CGeneralPtrPoolSizeException.h"
#include "class_a/standard/CVariantSubType.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionStore.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "platform/ThreadNumber.h"

#include <atomic>
#include <new>
#include <optional>
#include <type_traits>

namespace qel {

namespace {
std::atomic<uint64_t> factorySerials{0};

/// vendorID == CVendorID::standard without comparing whole paths.
bool isStandard(const CVendorID& vendorID) { return vendorID.depth() == 1 && vendorID[0] == 0; }

/// Whether options of the type come from the pools: every type but the containers and 128-bit
/// numbers (which have no storage).
bool pooledType(int32_t type) {
    return type != COptionType::SUBENCODED && type != COptionType::TOPENCODED &&
           type != COptionType::FIXED_OFFSET && type != COptionType::UINT128;
}
} // namespace

COptionFactory::COptionFactory(CDHCPContext* context)
    : _context(context), _serial(++factorySerials) {}

/// What the calling thread keeps for the factories it uses: the pools of the last factory that
/// asked (asking the provider takes its lock) and the catalogue of the innermost scope. A
/// factory's serial is never reused, so an entry of a gone factory is never taken for a new one.
struct COptionFactory::ThreadState {
    uint64_t poolSerial = 0;
    COptionPtrPool* pools = nullptr;
    uint64_t scopeSerial = 0;
    COptionLookup* lookup = nullptr;
    COptionFactory* factory = nullptr;
    /// platform::currentThreadNumber(), kept for the pools (0 until first needed).
    uint32_t number = 0;
};

COptionFactory::ThreadState& COptionFactory::_thread() {
    // Asked for every option a packet read makes. The initial-exec model reads it at a fixed
    // offset from the thread pointer instead of through __tls_get_addr: this library is linked
    // by the programs that use it, so it is loaded at start-up, when its thread-local block is
    // laid out with the program's (a later dlopen would take the 48 bytes from the C library's
    // reserve of static thread-local space). Constant-initialised and trivially destroyed, so
    // no guard is checked.
    static_assert(std::is_trivially_destructible_v<ThreadState>);
    thread_local ThreadState state __attribute__((tls_model("initial-exec")));
    return state;
}

COptionPtrPool* COptionFactory::_threadPools() { return _threadPools(_thread()); }

COptionPtrPool* COptionFactory::_threadPools(ThreadState& thread) {
    if (thread.poolSerial != _serial) {
        thread.pools = _context->optionPointerPool();
        thread.poolSerial = _serial;
    }
    return thread.pools;
}

COptionFactory::~COptionFactory() = default;

COptionFactory::CatalogueScope::CatalogueScope(COptionFactory& factory)
    : _held(factory._context->familyProvider()->optionLookup()) {
    ThreadState& thread = _thread();
    _previousSerial = thread.scopeSerial;
    _previous = thread.lookup;
    _previousFactory = thread.factory;
    thread.scopeSerial = factory._serial;
    thread.lookup = _held.get();
    thread.factory = &factory;
}

COptionFactory::CatalogueScope::~CatalogueScope() {
    ThreadState& thread = _thread();
    thread.scopeSerial = _previousSerial;
    thread.lookup = _previous;
    thread.factory = _previousFactory;
}

bool COptionFactory::inScope() const {
    const ThreadState& thread = _thread();
    return thread.scopeSerial == _serial && thread.lookup != nullptr;
}

COptionFactory* COptionFactory::forContext(CDHCPContext* context, COptionFactoryPtr& holder) {
    ThreadState& thread = _thread();
    if (thread.factory != nullptr && thread.factory->_context == context)
        return thread.factory;
    holder = context->familyProvider()->optionFactory();
    return holder.get();
}

COptionLookup* COptionFactory::_catalogue(ThreadState& thread, COptionLookupPtr& holder) {
    if (thread.scopeSerial == _serial && thread.lookup != nullptr)
        return thread.lookup;
    holder = _context->familyProvider()->optionLookup();
    return holder.get();
}

COptionPtr COptionFactory::createStore(const std::string& name, const std::string& label) {
    static const SharedDefinition* const definition =
        new SharedDefinition(std::make_shared<const COptionAttributes>(COptionLookup::storeDefinition()));
    COptionPtr store(new COptionStore(_context, name, label));
    store->shareDefinition(*definition);
    return store;
}

namespace {
template <class O> COption* newOption(CDHCPContext* context, int32_t tag,
                                      const std::shared_ptr<const COptionAttributes>* shared) {
    if (shared != nullptr)
        return new O(context, *shared);
    return new O(context, static_cast<uint32_t>(tag));
}
} // namespace

COption* COptionFactory::_createOneOption(int32_t type, int32_t tag, const SharedDefinition* shared) {
    switch (type) {
    case 0: return newOption<COption8bit>(_context, tag, shared);
    case 1: return newOption<COption16bit>(_context, tag, shared);
    case 2: return newOption<COption24bit>(_context, tag, shared);
    case 3: return newOption<COption32bit>(_context, tag, shared);
    case 4: return newOption<COption64bit>(_context, tag, shared);
    case 6: return newOption<COptionString>(_context, tag, shared);
    case 7: return newOption<COptionIPAddress>(_context, tag, shared);
    case 8: return newOption<COptionBoolean>(_context, tag, shared);
    case 9: return newOption<COptionTime>(_context, tag, shared);
    case 10: return newOption<COptionByteSequence>(_context, tag, shared);
    case 11: return newOption<COptionSubEncoded>(_context, tag, shared);
    case 12: return newOption<COptionTopEncoded>(_context, tag, shared);
    case 13: return newOption<COptionDNSName>(_context, tag, shared);
    case 14: return newOption<COptionExpression>(_context, tag, shared);
    case 15: return newOption<COptionControl>(_context, tag, shared);
    case 16: return newOption<COptionFixedOffset>(_context, tag, shared);
    case 17: return newOption<COptionVarbind>(_context, tag, shared);
    case 18: return newOption<COptionEndpoint>(_context, tag, shared);
    default:
        QEL_THROW(qel::CException, "COptionFactory::_createOneOption",
                  qel::CMessage("Cannot create an option having type 'unknown'."),
                  qel::CMessage("Invalid type specification."));
    }
}

void COptionFactory::_define(COption& option, int32_t tag, const CVendorID& vendorID,
                             COption* parent, int32_t type, const SharedDefinition* known,
                             ThreadState* thread) {
    option.setParent(parent);
    if (known != nullptr) {
        // An option built with the definition shares it already.
        if (&option.definition() != known->get())
            option.shareDefinition(*known);
        return;
    }
    CTagPath path = parent != nullptr ? parent->fullTagPath() : CTagPath();
    path.push_back(static_cast<uint32_t>(tag));
    COptionLookupPtr holder;
    COptionLookup* lookup = _catalogue(thread != nullptr ? *thread : _thread(), holder);
    const SharedDefinition* definition = lookup->findShared(path, vendorID);
    if (definition == nullptr && keepsUnknownChildren(parent) && type == COptionType::BYTE_SEQUENCE) {
        option.shareDefinition(_opaqueDefinition(tag, vendorID, parent));
        return;
    }
    if (definition == nullptr)
        lookup->locate(path, vendorID, true); // throws the catalogue's error
    // The published error catalogue gives this method text.
    if ((*definition)->type().type() != type)
        QEL_THROW(qel::CException, "COptionFactory::createLike",
                  qel::CMessage("Cannot create option %1 as type '%2'.")
                      << path.string() << COptionType::typeName(type),
                  qel::CMessage("Its definition has type '%1'.") << (*definition)->type().string());
    option.shareDefinition(*definition);
}

COption* COptionFactory::create(int32_t type, int32_t tag, const CVendorID& vendorID, COption* parent,
                               const COptionAttributes* known) {
    if (known == nullptr)
        return _createShared(type, tag, vendorID, parent, nullptr);
    // A definition given by address is the caller's to change, so the option copies it.
    COption* option = _createShared(type, tag, vendorID, parent, &COption::blankDefinition());
    option->attributes() = *known;
    return option;
}

COption* COptionFactory::_createShared(int32_t type, int32_t tag, const CVendorID& vendorID,
                                       COption* parent, const SharedDefinition* known) {
    COption* option = nullptr;
    try {
        // Built with the blank definition: _define puts the catalogue's in its place.
        option = _createOneOption(type, tag, known != nullptr ? known : &COption::blankDefinition());
    } catch (const std::bad_alloc&) {
        CTagPath path = parent != nullptr ? parent->fullTagPath() : CTagPath();
        path.push_back(static_cast<uint32_t>(tag));
        QEL_THROW_SEV(qel::CException, qel::CException::Warning, "COptionFactory::create",
                      qel::CMessage("Cannot create option %1.") << path.string(),
                      qel::CMessage("Not enough memory."));
    }
    if (known != nullptr) {
        // Built with the definition, which it shares already.
        option->setParent(parent);
        return option;
    }
    try {
        _define(*option, tag, vendorID, parent, type, known);
    } catch (...) {
        delete option;
        throw;
    }
    return option;
}

int32_t COptionFactory::typeCodeFor(int32_t tag, const CVendorID& vendorID, COption* parent,
                                    bool mustExist) {
    CTagPath path = parent != nullptr ? parent->fullTagPath() : CTagPath();
    path.push_back(static_cast<uint32_t>(tag));
    COptionLookupPtr holder;
    COptionLookup* lookup = _catalogue(_thread(), holder);
    if (const SharedDefinition* definition = lookup->findShared(path, vendorID))
        return (*definition)->type().type();
    return lookup->locate(path, vendorID, mustExist)->type().type();
}

// This and _findTop are in line: asked for almost every option made.
inline const COptionFactory::SharedDefinition*
COptionFactory::_findHeaderField(const COptionLookup& lookup, COptionPtrPool& pools, uint32_t tag,
                                 int32_t& type) {
    // A header field's tag (negative as a signed number) is outside the catalogue's table by
    // tag and would be hashed for every make: the thread keeps what it found under the
    // catalogue state.
    const uint64_t generation = lookup.generation();
    const SharedDefinition* definition = pools.knownDefinition(generation, &tag, 1, type);
    if (definition == nullptr) {
        definition = lookup.findTopShared(tag, type);
        if (definition != nullptr)
            pools.keepDefinition(generation, &tag, 1, definition, type);
    }
    return definition;
}

inline const COptionFactory::SharedDefinition*
COptionFactory::_findTop(const COptionLookup& lookup, COptionPtrPool* pools, uint32_t tag,
                         int32_t& type) {
    if (static_cast<int32_t>(tag) >= 0 || pools == nullptr)
        return lookup.findTopShared(tag, type);
    return _findHeaderField(lookup, *pools, tag, type);
}

COptionPtr COptionFactory::createByTag(int32_t tag, const CVendorID& vendorID, COption* parent,
                                       bool mustExist) {
    ThreadState& thread = _thread();
    // Inside a scope (every packet read) no holder is built.
    std::optional<COptionLookupPtr> holder;
    COptionLookup* lookup = thread.scopeSerial == _serial ? thread.lookup : nullptr;
    if (lookup == nullptr)
        lookup = holder.emplace(_context->familyProvider()->optionLookup()).get();
    // A top-level standard option (most of a packet's) is found without building its path.
    const bool standard = isStandard(vendorID);
    const bool top = parent == nullptr && standard;
    COptionPtrPool* const pools = _threadPools(thread);
    const SharedDefinition* definition = nullptr;
    // The type code as the catalogue keeps it beside the entry: the definition itself is not
    // reached here.
    int32_t type = COptionType::UNKNOWN;
    if (top) {
        definition = _findTop(*lookup, pools, static_cast<uint32_t>(tag), type);
    } else {
        // The tags of the parents and the tag, gathered from the end, without a path object;
        // a path too deep for one is refused below as building it fails.
        uint32_t tags[CTagPath::maxDepth];
        uint64_t depth = 1;
        for (const COption* o = parent; o != nullptr && depth <= CTagPath::maxDepth; o = o->parent())
            ++depth;
        if (depth <= CTagPath::maxDepth) {
            uint64_t at = depth;
            tags[--at] = static_cast<uint32_t>(tag);
            for (const COption* o = parent; o != nullptr; o = o->parent())
                tags[--at] = o->tag();
            // A standard sub-option's definition found before under this catalogue state is
            // taken from the thread's pools without a catalogue search.
            const bool known = standard && pools != nullptr;
            const uint64_t generation = known ? lookup->generation() : 0;
            if (known)
                definition = pools->knownDefinition(generation, tags, depth, type);
            if (definition == nullptr) {
                definition = lookup->findShared(tags, depth, vendorID);
                if (definition != nullptr) {
                    type = (*definition)->type().type();
                    if (known)
                        pools->keepDefinition(generation, tags, depth, definition, type);
                }
            }
        }
    }
    if (definition == nullptr) {
        CTagPath path = parent != nullptr ? parent->fullTagPath() : CTagPath();
        path.push_back(static_cast<uint32_t>(tag));
        if (mustExist)
            lookup->locate(path, vendorID, true); // throws the catalogue's error
        return COptionPtr();
    }
    if (type == COptionType::UNKNOWN)
        return COptionPtr();
    // The definition found decides the type, so it is the option's own without a second look.
    return _createFound(thread, pools, type, tag, vendorID, parent, definition);
}

COptionPtr COptionFactory::_createFound(ThreadState& thread, COptionPtrPool* pools, int32_t type,
                                        int32_t tag, const CVendorID& vendorID, COption* parent,
                                        const SharedDefinition* definition) {
    // The usual case, a free entry at the front of the type's pool, is taken here in line; the
    // rest (a pool to fill or to gather, a type not pooled) as _createPooled makes it.
    COptionPtrPool::Pool* const pool =
        pools != nullptr && pooledType(type) && thread.number != 0 ? pools->pool(type) : nullptr;
    if (pool != nullptr) {
        const COptionPtr* entry = pool->takeFree(thread.number, [&](COption& option) {
            option.recycle(parent, *definition, static_cast<uint32_t>(tag));
        });
        if (entry != nullptr) {
            COption& option = *entry->get();
            if (option.context() != _context)
                option.setContext(_context);
            return *entry;
        }
    }
    // Containers are never pooled: built at once with the definition found.
    if (!pooledType(type))
        return COptionPtr(_createShared(type, tag, vendorID, parent, definition));
    return _createPooled(pools, type, tag, vendorID, parent, definition, &thread);
}

COptionPtr COptionFactory::createLike(int32_t tag, const CVendorID& vendorID, int32_t type,
                                      COption* parent) {
    ThreadState& thread = _thread();
    return _createPooled(_threadPools(thread), type, tag, vendorID, parent, nullptr, &thread);
}

bool COptionFactory::_populatePool(uint64_t count, COptionPtrPool::Pool* pool, int32_t type) {
    if (pool->size() > _maxPoolSize)
        return false;
    // Entries are blanked when handed out, so they need no definition of their own.
    for (uint64_t i = 0; i < count; ++i)
        pool->push(COptionPtr(_createOneOption(type, 0, &COption::blankDefinition())));
    return true;
}

COptionPtr COptionFactory::_createPooled(COptionPtrPool* pools, int32_t type, int32_t tag,
                                         const CVendorID& vendorID, COption* parent,
                                         const SharedDefinition* known, ThreadState* thread) {
    COptionPtrPool::Pool* pool = pools != nullptr ? pools->pool(type) : nullptr;
    if (pool == nullptr || !pooledType(type))
        return COptionPtr(_createShared(type, tag, vendorID, parent, known));
    if (pool->size() == 0) {
        pools->setFillCount(type, _poolFillCount);
        _populatePool(_poolFillCount, pool, type);
    }
    for (;;) {
        try {
            // top() hands the entry out blanked (reset: no values, no parent).
            ThreadState& state = thread != nullptr ? *thread : _thread();
            if (state.number == 0)
                state.number = qel::platform::currentThreadNumber();
            if (known != nullptr) {
                // The definition is at hand: the entry takes it and the parent as it is
                // blanked.
                COptionPtr entry = pool->top(
                    state.number, [&](COption& option) { option.recycle(parent, *known); });
                COption& option = *entry.get();
                if (option.context() != _context)
                    option.setContext(_context);
                return entry;
            }
            COptionPtr entry = pool->top(state.number);
            COption& option = *entry.get();
            if (option.context() != _context)
                option.setContext(_context);
            _define(option, tag, vendorID, parent, type, known, thread);
            return entry;
        } catch (qel::CGeneralPtrPoolSizeException&) {
            uint64_t fill = pools->fillCount(type);
            if (fill < 7 * _poolFillCount)
                pools->setFillCount(type, fill *= 2);
            // A pool at its limit no longer grows; the option is built on its own.
            if (!_populatePool(fill, pool, type))
                return COptionPtr(_createShared(type, tag, vendorID, parent, known));
        }
    }
}

COptionPtr COptionFactory::create(int32_t tag, const CVendorID& vendorID, const qel::CVariant& value,
                                  COption* parent) {
    COptionPtrPool* pools = _threadPools();
    switch (value.type().value()) {
    case CVariantType::UNKNOWN:
        QEL_THROW(qel::CException, "COptionFactory::create",
                  qel::CMessage("Cannot create an option of type 'unknown'."),
                  qel::CMessage("Invalid type specification."));
    case CVariantType::IPADDRESS: {
        COptionPtr option = _createPooled(pools, 7, tag, vendorID, parent);
        const int32_t family = _context->family().value();
        CValueTypeInserter::push_back(
            value.ipaddress(qel::CVariantSubType::type(family == 6 ? 6 : 4), false), option);
        return option;
    }
    case CVariantType::BOOLEAN: {
        COptionPtr option = _createPooled(pools, 8, tag, vendorID, parent);
        CValueTypeInserter::push_back(value.boolean(), option);
        return option;
    }
    case CVariantType::TIME: {
        COptionPtr option = _createPooled(pools, 9, tag, vendorID, parent);
        CValueTypeInserter::push_back(value.time(), option);
        return option;
    }
    case CVariantType::STRING: {
        const int32_t type = typeCodeFor(tag, vendorID, parent, true);
        COptionPtr option = _createPooled(pools, type, tag, vendorID, parent);
        option->string(value.string());
        return option;
    }
    case CVariantType::HEXSTORE: {
        COptionPtr option = _createPooled(pools, 10, tag, vendorID, parent);
        CValueTypeInserter::push_back(value.hexstore(), option);
        return option;
    }
    case CVariantType::INTEGER:
    case CVariantType::UINTEGER: {
        const int32_t type = typeCodeFor(tag, vendorID, parent, true);
        if (type < 0 || type > 4)
            QEL_THROW(qel::CException, "COptionFactory::create",
                      qel::CMessage("Cannot create integer option."),
                      qel::CMessage("Unknown integer type."));
        COptionPtr option = _createPooled(pools, type, tag, vendorID, parent);
        const uint64_t bits = value.type().value() == CVariantType::INTEGER
                                  ? static_cast<uint64_t>(value.integer())
                                  : value.uinteger();
        switch (type) {
        case 0: CValueTypeInserter::push_back(static_cast<uint8_t>(bits), option); break;
        case 1: CValueTypeInserter::push_back(static_cast<uint16_t>(bits), option); break;
        case 2:
        case 3: CValueTypeInserter::push_back(static_cast<uint32_t>(bits), option); break;
        default: CValueTypeInserter::push_back(bits, option); break;
        }
        return option;
    }
    case CVariantType::ENDPOINT: {
        COptionPtr option = _createPooled(pools, 18, tag, vendorID, parent);
        CValueTypeInserter::push_back(value.endpoint(), option);
        return option;
    }
    default:
        QEL_THROW(qel::CException, "COptionFactory::create", qel::CMessage("Cannot create option."),
                  qel::CMessage("Unknown type."));
    }
}

bool COptionFactory::keepsUnknownChildren(const COption* container) {
    // DHCPv6's relay-supplied options (RFC 6422) hold options of any kind a relay gives.
    constexpr uint32_t kRelaySuppliedOptions = 66;
    if (container == nullptr || container->definition().typeCode() != COptionType::SUBENCODED ||
        container->context() == nullptr)
        return false;
    if (!container->definition().contextVendorID().empty())
        return true;
    const bool v4 = container->context()->family() == 4;
    return container->parent() == nullptr &&
           (v4 ? container->tag() == DHO_DHCP_AGENT_OPTIONS
                        : container->tag() == kRelaySuppliedOptions);
}

bool COptionFactory::echoesWhole(const COption* container) {
    return container != nullptr && container->parent() == nullptr &&
           container->tag() == DHO_DHCP_AGENT_OPTIONS &&
           container->definition().typeCode() == COptionType::SUBENCODED &&
           container->context() != nullptr && container->context()->family() == 4;
}

std::string COptionFactory::opaqueName(uint32_t tag) { return "sub-option-" + std::to_string(tag); }

uint32_t COptionFactory::opaqueTag(const std::string& name) {
    const std::string prefix = "sub-option-";
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 5 ||
        name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    uint32_t tag = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        tag = tag * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    return tag > 0 && tag <= 0xFFFF && name == opaqueName(tag) ? tag : 0;
}

std::string COptionFactory::opaqueTopName(uint32_t tag) { return "option-" + std::to_string(tag); }

uint32_t COptionFactory::opaqueTopTag(const std::string& name) {
    if (name.compare(0, 7, "option-") != 0)
        return 0;
    const uint32_t tag = opaqueTag("sub-" + name);
    return tag != 0 && name == opaqueTopName(tag) ? tag : 0;
}

std::shared_ptr<const COptionAttributes>
COptionFactory::_opaqueDefinition(int32_t tag, const CVendorID& vendorID, COption* container) {
    CTagPath path = container != nullptr ? container->fullTagPath() : CTagPath();
    path.push_back(static_cast<uint32_t>(tag));
    auto definition = std::make_shared<COptionAttributes>(path);
    definition->setType(COptionType(COptionType::BYTE_SEQUENCE));
    definition->setName(container != nullptr ? opaqueName(static_cast<uint32_t>(tag))
                                             : opaqueTopName(static_cast<uint32_t>(tag)));
    definition->setVendorID(vendorID);
    return definition;
}

COptionPtr COptionFactory::createOpaque(int32_t tag, const CVendorID& vendorID,
                                        COption* container) {
    const SharedDefinition definition = _opaqueDefinition(tag, vendorID, container);
    return COptionPtr(_createShared(COptionType::BYTE_SEQUENCE, tag, vendorID, container, &definition));
}

COptionPtr COptionFactory::createUnread(const COptionAttributes& unread, const CVendorID& vendorID,
                                        COption* container) {
    auto definition = std::make_shared<COptionAttributes>(unread.tagPath());
    definition->setType(COptionType(COptionType::BYTE_SEQUENCE));
    definition->setName(unread.name());
    definition->setVendorID(vendorID);
    const SharedDefinition shared = definition;
    return COptionPtr(_createShared(COptionType::BYTE_SEQUENCE,
                                    static_cast<int32_t>(unread.tag()), vendorID, container,
                                    &shared));
}

bool COptionFactory::isUnread(const COption& option, const COptionAttributes* catalogued) {
    return option.definition().typeCode() == COptionType::BYTE_SEQUENCE && catalogued != nullptr &&
           catalogued->typeCode() != COptionType::BYTE_SEQUENCE;
}

COptionPtr COptionFactory::duplicate(COptionPtr source) {
    const COption& from = *source.get();
    const COptionAttributes& definition = from.definition();
    // A top-level option that shares the catalogue's standard definition of its tag (the usual
    // case) takes that definition at once: the search of createLike would find it again.
    if (from.parent() == nullptr && from.sharesDefinition()) {
        ThreadState& thread = _thread();
        COptionLookupPtr holder;
        COptionPtrPool* const pools = _threadPools(thread);
        int32_t type = COptionType::UNKNOWN;
        const SharedDefinition* found =
            _findTop(*_catalogue(thread, holder), pools, definition.tag(), type);
        if (found != nullptr && found->get() == &definition) {
            COptionPtr copy = _createFound(thread, pools, definition.typeCode(),
                                           static_cast<int32_t>(definition.tag()),
                                           CVendorID::standard, nullptr, found);
            *copy.get() = from;
            return copy;
        }
    }
    COptionPtr copy = createLikeOption(from);
    *copy.get() = from;
    return copy;
}

COptionPtr COptionFactory::createLikeOption(const COption& source) {
    const COptionAttributes& definition = source.definition();
    // An option kept as the bytes it came with (a payload its definition cannot read, or a
    // tag the catalogue does not define) carries a definition of its own, which the catalogue
    // would refuse: the copy takes the source's when it is assigned.
    if (definition.typeCode() == COptionType::BYTE_SEQUENCE && _keptAsBytes(source)) {
        ThreadState& thread = _thread();
        return _createPooled(_threadPools(thread), COptionType::BYTE_SEQUENCE,
                             static_cast<int32_t>(source.tag()), definition.vendorID(),
                             source.parent(), &COption::blankDefinition(), &thread);
    }
    return createLike(static_cast<int32_t>(source.tag()), definition.vendorID(),
                      definition.typeCode(), source.parent());
}

bool COptionFactory::_keptAsBytes(const COption& option) {
    CTagPath path = option.parent() != nullptr ? option.parent()->fullTagPath() : CTagPath();
    path.push_back(option.tag());
    COptionLookupPtr holder;
    const SharedDefinition* catalogued =
        _catalogue(_thread(), holder)->findShared(path, option.definition().vendorID());
    return catalogued == nullptr || isUnread(option, catalogued->get());
}

} // namespace qel
