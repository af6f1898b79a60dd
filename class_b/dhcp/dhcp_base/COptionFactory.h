// class_b/dhcp/dhcp_base/COptionFactory.h
#pragma once
#include "class_a/standard/CVariant.h"
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/COptionPtrPool.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CDHCPContext;
class COptionLookup;

/// Makes every option of a DHCP context: an object of the storage class of the definition's
/// type, carrying its definition from the catalogue. Options other than containers come from
/// the calling thread's pools, which grow in doubling batches; a pool at its size limit lets
/// further options be built unpooled. Shared by the context's threads; keeps no state of a
/// request.
class COptionFactory {
public:
    explicit COptionFactory(CDHCPContext* context);
    COptionFactory(const COptionFactory&) = delete;
    COptionFactory& operator=(const COptionFactory&) = delete;
    virtual ~COptionFactory();

    CDHCPContext* context() const { return _context; }
    uint64_t maxPoolSize() const { return _maxPoolSize; }
    void setMaxPoolSize(uint64_t size) { _maxPoolSize = size; }
    uint64_t poolFillCount() const { return _poolFillCount; }
    void setPoolFillCount(uint64_t count) { _poolFillCount = count; }

    /// A new option store with the "Option Store" definition; never pooled.
    COptionPtr createStore(const std::string& name, const std::string& label);
    /// A new object of the type's storage class with the definition of the parent's path and
    /// the tag; the caller owns it.
    COption* create(int32_t type, int32_t tag, const CVendorID& vendorID, COption* parent,
                    const COptionAttributes* known = nullptr);
    /// The type of the definition that applies (19 for none when it need not exist).
    int32_t typeCodeFor(int32_t tag, const CVendorID& vendorID, COption* parent, bool mustExist);
    /// An option of the definition's type; empty when it has none and need not exist.
    COptionPtr createByTag(int32_t tag, const CVendorID& vendorID, COption* parent, bool mustExist);
    /// An option of the given type; the definition found must be of that type.
    COptionPtr createLike(int32_t tag, const CVendorID& vendorID, int32_t type, COption* parent);
    /// An option holding the value, of the type its kind (or, for texts and integers, the
    /// definition) decides.
    COptionPtr create(int32_t tag, const CVendorID& vendorID, const qel::CVariant& value,
                      COption* parent);
    /// A copy that shares the source's members (which keep the source as their container).
    COptionPtr duplicate(COptionPtr source);
    /// An empty option to copy the source into (createLike with the source's tag, vendor id,
    /// type and parent); for an option kept as its bytes (see _keptAsBytes), one that takes
    /// the source's own definition as it is assigned.
    COptionPtr createLikeOption(const COption& source);

    /// Whether children of the container that have no definition are kept as opaque bytes:
    /// the sub-options of the DHCPv4 relay-agent information option (see echoesWhole) and of
    /// vendor options, whose definitions a vendor gives (RFC 2132 section 8.4, RFC 8415
    /// section 21.17).
    static bool keepsUnknownChildren(const COption* container);
    /// Whether the container writes its payload back as it came, whatever its children: the
    /// DHCPv4 relay-agent information option, which a server echoes whole (RFC 3046).
    static bool echoesWhole(const COption* container);
    /// The name of an opaque child of the tag ("sub-option-N"); 0 when the name is none.
    static std::string opaqueName(uint32_t tag);
    static uint32_t opaqueTag(const std::string& name);
    /// The name of an opaque top-level option of the tag ("option-N"); 0 when the name is none.
    static std::string opaqueTopName(uint32_t tag);
    static uint32_t opaqueTopTag(const std::string& name);
    /// A byte sequence child of the container (null for a top-level option) under a definition
    /// of its own, for a tag that has none in the catalogue.
    COptionPtr createOpaque(int32_t tag, const CVendorID& vendorID, COption* container);
    /// A byte sequence child of the container (null for a top-level option) holding a payload
    /// that the option's definition cannot read (or an empty list): under a definition of its
    /// own with the tag path, name and vendor id of `unread`, so that it writes the payload back
    /// as it came.
    COptionPtr createUnread(const COptionAttributes& unread, const CVendorID& vendorID,
                            COption* container);
    /// Whether the option is such a stand-in: a byte sequence whose catalogue definition (or
    /// its absence) is of another type.
    static bool isUnread(const COption& option, const COptionAttributes* catalogued);

    /// Whether the calling thread's innermost catalogue scope is this factory's.
    bool inScope() const;
    /// The factory of the calling thread's innermost scope when it is the context's, else the
    /// context's own from its provider, held in `holder`.
    static COptionFactory* forContext(CDHCPContext* context, COptionFactoryPtr& holder);

    /// While it lives, the factory takes the context's catalogue that the scope fetched once in
    /// place of fetching it from the host for every option the calling thread makes. Scopes
    /// nest; one lives on one thread.
    class CatalogueScope {
    public:
        explicit CatalogueScope(COptionFactory& factory);
        ~CatalogueScope();
        COptionLookup* lookup() const { return _held.get(); }
        CatalogueScope(const CatalogueScope&) = delete;
        CatalogueScope& operator=(const CatalogueScope&) = delete;

    private:
        COptionLookupPtr _held;
        uint64_t _previousSerial;
        COptionLookup* _previous;
        COptionFactory* _previousFactory;
    };

private:
    using SharedDefinition = std::shared_ptr<const COptionAttributes>;
    struct ThreadState;

    static ThreadState& _thread();
    COptionPtrPool* _threadPools(ThreadState& thread);
    /// The catalogue of the calling thread's scope, else the host's, held in `holder`.
    COptionLookup* _catalogue(ThreadState& thread, COptionLookupPtr& holder);
    /// The calling thread's pools from the context's provider.
    COptionPtrPool* _threadPools();
    /// `known` is the definition already found for the option, when there is one.
    COptionPtr _createPooled(COptionPtrPool* pools, int32_t type, int32_t tag,
                             const CVendorID& vendorID, COption* parent,
                             const SharedDefinition* known = nullptr,
                             ThreadState* thread = nullptr);
    /// The catalogue's top-level standard definition of the tag with its type code; a header
    /// field's is kept in the thread's pools (when there are pools) under the catalogue's
    /// generation.
    static const SharedDefinition* _findTop(const COptionLookup& lookup, COptionPtrPool* pools,
                                            uint32_t tag, int32_t& type);
    static const SharedDefinition* _findHeaderField(const COptionLookup& lookup,
                                                    COptionPtrPool& pools, uint32_t tag,
                                                    int32_t& type);
    /// An option of the type with the definition found (a free pool entry when there is one),
    /// as createByTag makes it once it has the definition; `tag` is the definition's own.
    COptionPtr _createFound(ThreadState& thread, COptionPtrPool* pools, int32_t type, int32_t tag,
                            const CVendorID& vendorID, COption* parent,
                            const SharedDefinition* definition);
    /// An unpooled option sharing the definition found (or the one given).
    COption* _createShared(int32_t type, int32_t tag, const CVendorID& vendorID, COption* parent,
                           const SharedDefinition* known);
    /// False when the pool is at its limit and was not filled.
    bool _populatePool(uint64_t count, COptionPtrPool::Pool* pool, int32_t type);
    /// Built with the shared definition when one is given, else with its own for the tag.
    COption* _createOneOption(int32_t type, int32_t tag, const SharedDefinition* shared = nullptr);
    /// Whether the byte sequence is kept as the bytes it came with: a stand-in (see isUnread) or
    /// an option of a path the catalogue does not define.
    bool _keptAsBytes(const COption& option);
    /// The definition of an opaque child (see createOpaque).
    static SharedDefinition _opaqueDefinition(int32_t tag, const CVendorID& vendorID,
                                              COption* container);
    /// Gives the option its parent and the catalogue's definition of the type.
    void _define(COption& option, int32_t tag, const CVendorID& vendorID, COption* parent,
                 int32_t type, const SharedDefinition* known = nullptr,
                 ThreadState* thread = nullptr);

    CDHCPContext* _context;
    uint64_t _maxPoolSize = 200;
    uint64_t _poolFillCount = 20;
    uint64_t _serial;
};

} // namespace qel
