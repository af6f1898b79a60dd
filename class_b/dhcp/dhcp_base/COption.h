// class_b/dhcp/dhcp_base/COption.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CObject.h"
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace qel {

class CDHCPContext;
class COptionInputContext;
class COptionOutputContext;

/// One DHCP option: its definition (shared with the catalogue until the option changes it),
/// the container it belongs to and the DHCP context of its family. A concrete option is at the same time the list of its values (see
/// storage); containers hold their sub-options as option pointers. An option and its tree
/// are used by one thread at a time.
class COption : public qel::CObject {
public:
    /// The attributes get the one-element tag path {tag}, every other attribute its default.
    COption(CDHCPContext* context, uint32_t tag, COption* parent = nullptr);
    /// Shares the definition (see shareDefinition); no parent.
    COption(CDHCPContext* context, std::shared_ptr<const COptionAttributes> definition);
    /// Attributes, parent and context; no values.
    COption(const COption& other);
    ~COption() override;

    using qel::CObject::string;

    virtual void setContext(CDHCPContext* context) { _context = context; }
    CDHCPContext* context() const { return _context; }
    /// The list becomes a copy of the other's list (option members are shared); an option of
    /// another value type fails and leaves the list.
    virtual void assignValues(const COption& other) = 0;
    virtual void clearValues() = 0;
    /// Lets the values from index `first` on go, as clearValues lets all of them go: a member
    /// that points to this container no longer does, then leaves the list. The earlier values
    /// stay; from past the end nothing changes.
    virtual void clearValuesFrom(size_t first) = 0;
    /// A blank pool entry: no values, tag path {4294967295}, type 19, no parent.
    virtual void reset() = 0;
    /// A copy from the context's factory; members of containers are cloned, never shared.
    virtual COptionPtr clone(CDHCPContext* context, COption* parent) const = 0;

    // Wire forms. Positions are byte pointers; results are the positions after the bytes read
    // or written. Output writes nothing for an option the output context filters out.
    virtual const uint8_t* fullInput(const uint8_t* data, uint32_t available,
                                     COptionInputContext& context);
    virtual uint8_t* fullOutput(uint8_t* out, uint32_t space, COptionOutputContext& context);
    virtual const uint8_t* valueInput(const uint8_t* data, uint32_t length,
                                      COptionInputContext& context);
    virtual uint8_t* valueOutput(uint8_t* out, uint32_t space, COptionOutputContext& context);
    /// Bytes of the values on the wire, header excluded.
    virtual uint32_t valueLength() const;
    virtual uint32_t valueCount() const;
    /// Containers make every member point to them (types 11, 16) or to nothing (type 12).
    virtual void adoptChildren();

    // Option-tree operations (see CFindHelper); leaf options refuse them.
    virtual bool defined(const CTagPath& path, int32_t type = COptionType::UNKNOWN,
                         uint32_t depth = 0) const = 0;
    virtual uint32_t instanceCount(const CTagPath& path,
                                   int32_t type = COptionType::UNKNOWN) const = 0;
    virtual void erase(const CTagPath& path, uint32_t depth = 0) = 0;
    virtual COptionPtr append(COptionPtr option, const CTagPath& path = CTagPath()) = 0;
    virtual COptionPtr overwrite(COptionPtr option, const CTagPath& path = CTagPath()) = 0;
    virtual int32_t findInstance(const CTagPath& path, COptionPtr& result, int32_t previous = -1,
                                 int32_t type = COptionType::UNKNOWN) const = 0;
    virtual COptionPtr find(const CTagPath& path, int32_t type = COptionType::UNKNOWN,
                            uint32_t depth = 0) const = 0;
    virtual bool find(const CTagPath& path, COptionPtr& result, int32_t type,
                      uint32_t depth) const = 0;

    /// Appends the values of a text; no escapes processed but the text converters' own.
    virtual void string(const std::string& text, COptionInputContext& context) = 0;
    /// Appends the values of a JSON value list.
    virtual void json(const std::string& text, COptionInputContext& context) = 0;
    virtual void json(const std::string& text) = 0;
    virtual std::string json() const = 0;
    /// Empty except for an option store.
    virtual std::string name() const;

    /// Attributes, parent and context, then the other's values (assignValues).
    COption& operator=(const COption& source);
    COption* parent() const { return _parent; }
    void setParent(COption* parent) { _parent = parent; }
    /// The option's own definition: a shared one is copied first, so that a change stays with
    /// this option. Readers use the const form, which copies nothing.
    COptionAttributes& attributes() {
        if (!_ownsDefinition)
            _copyDefinition();
        return const_cast<COptionAttributes&>(*_definition);
    }
    const COptionAttributes& attributes() const { return *_definition; }
    /// The definition, read only (never copied).
    const COptionAttributes& definition() const { return *_definition; }
    /// Whether the definition is shared (see shareDefinition), so that it never changes.
    bool sharesDefinition() const { return !_ownsDefinition; }
    /// The definition as held, for a caller that keeps it beside what it learnt of it.
    const std::shared_ptr<const COptionAttributes>& heldDefinition() const { return _definition; }
    /// Shares a definition that nobody changes any more (a catalogue entry). Inline, as every
    /// option made or recycled takes one; the copy is counted before the old one is let go, so
    /// a definition reached through the old one is safe to pass.
    void shareDefinition(const std::shared_ptr<const COptionAttributes>& definition) {
        shareDefinition(definition, definition->tag());
    }
    /// shareDefinition for a caller that has the definition's tag at hand.
    void shareDefinition(const std::shared_ptr<const COptionAttributes>& definition, uint32_t tag) {
        _definition = definition;
        _ownsDefinition = false;
        _sharedTag = tag;
    }
    /// The definition's tag; for a shared definition, which never changes, without reaching it.
    uint32_t tag() const { return _ownsDefinition ? _definition->tag() : _sharedTag; }
    /// A pool entry made a new option: what reset(), setParent(parent) and
    /// shareDefinition(definition) give together, without the blank definition in between (a
    /// definition this option already shares is kept as it is).
    void recycle(COption* parent, const std::shared_ptr<const COptionAttributes>& definition) {
        clearValues();
        if (_ownsDefinition || _definition.get() != definition.get())
            shareDefinition(definition);
        _parent = parent;
    }
    /// recycle for a caller that has the definition's tag at hand, so that a definition the
    /// option does not share yet is not reached.
    void recycle(COption* parent, const std::shared_ptr<const COptionAttributes>& definition,
                 uint32_t tag) {
        clearValues();
        if (_ownsDefinition || _definition.get() != definition.get())
            shareDefinition(definition, tag);
        _parent = parent;
    }
    /// The definition of a blank pool entry: tag path {4294967295}, type 19.
    static const std::shared_ptr<const COptionAttributes>& blankDefinition();
    /// Types 11 and 16 hold sub-options that point back to them.
    bool isEncapsulating() const;
    /// The tags from the top-level option down to this one.
    CTagPath fullTagPath() const;

    /// The value list of value type T; an option of another value type throws.
    /// The list this option's class bound is taken in line; any other type (or the same type
    /// under another type_info object, as another library may hold) asks _valueList.
    template <class T> std::vector<T>& storage() {
        if (_valueType == &typeid(T))
            return *static_cast<std::vector<T>*>(_values);
        void* list = _valueList(typeid(T));
        if (list == nullptr)
            _storageMismatch();
        return *static_cast<std::vector<T>*>(list);
    }
    template <class T> const std::vector<T>& storage() const {
        return const_cast<COption*>(this)->storage<T>();
    }
    /// Whether the list this option's class bound holds values of type T, by the type_info
    /// object alone: a quick test, false for the same type under another type_info object.
    template <class T> bool boundTo() const { return _valueType == &typeid(T); }

protected:
    /// The output filter: server control options (when the context leaves them out) and
    /// excluded tags are not written.
    bool _passesFilter(const COptionOutputContext& context) const;
    /// The value list (a std::vector of the value type) when its values are of that type, else
    /// null: a type compare in place of a cross cast on every value access.
    virtual void* _valueList(const std::type_info& valueType);
    /// Binds the option's own value list for storage: the list of this object (never a copy's)
    /// of the value type given; set by the concrete class's constructors.
    void _bindValues(const std::type_info& valueType, void* values) {
        _valueType = &valueType;
        _values = values;
    }

private:
    /// Cold: the check in storage() stays out of its callers' usual paths.
    [[noreturn, gnu::cold]] void _storageMismatch() const;
    void _copyDefinition();

    /// Never null. Owned: created for this option alone and held only here, so changing it is
    /// safe.
    std::shared_ptr<const COptionAttributes> _definition;
    bool _ownsDefinition;
    /// The shared definition's tag (see tag); unused while the definition is owned.
    uint32_t _sharedTag = 0;
    COption* _parent;
    CDHCPContext* _context;
    /// The bound value list (see _bindValues); null until bound, and never copied.
    const std::type_info* _valueType = nullptr;
    void* _values = nullptr;
};

/// Orders options by their tag as unsigned numbers.
struct COptionTagLess {
    bool operator()(const COption& a, const COption& b) const {
        return a.tag() < b.tag();
    }
    bool operator()(const COptionPtr& a, const COptionPtr& b) const {
        return a.get()->tag() < b.get()->tag();
    }
};

// The pointer options travel in, compiled once, in COptionPtr.cpp.
extern template class qel::CGeneralPtr<COption, qel::CSTOwnerPolicy>;

} // namespace qel
