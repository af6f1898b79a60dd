// class_a/oodb_persistence/CPrstAttrFunctor.h
#pragma once
#include "class_a/oodb_persistence/CPrstFromConverter.h"
#include "class_a/oodb_persistence/CPrstToConverter.h"
#include "class_a/oodb_persistence/CPrstValueStorage.h"
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>

namespace qel {

class CDBLargeBlob;
class CHexStore;

/// Whether V has a converter of its own.
template <class V>
inline constexpr bool prstHasOwnConverter =
    std::is_same_v<V, std::string> || std::is_same_v<V, int16_t> ||
    std::is_same_v<V, uint16_t> || std::is_same_v<V, int32_t> || std::is_same_v<V, uint32_t> ||
    std::is_same_v<V, int64_t> || std::is_same_v<V, uint64_t> || std::is_same_v<V, double> ||
    std::is_same_v<V, float> || std::is_same_v<V, bool> || std::is_same_v<V, CTimeT> ||
    std::is_same_v<V, CIPAddress> || std::is_same_v<V, CHexStore> ||
    std::is_same_v<V, CDomainID> || std::is_same_v<V, CDomainGroupID> ||
    std::is_same_v<V, CAccessID> || std::is_same_v<V, CAccessRights> ||
    std::is_same_v<V, CPrstBootProto> || std::is_same_v<V, CObject> ||
    std::is_same_v<V, CExpression>;

/// Whether V converts through the functor's own templates (its own converter or a value
/// object's); any other type is served by a specialised convertFrom of its module.
template <class V>
inline constexpr bool prstConvertsByType =
    prstHasOwnConverter<V> || std::is_base_of_v<CObject, V>;

/// The value type whose converter serves V: V itself for the types with a converter of their
/// own, CObject for any other value object.
template <class V>
struct CPrstConvertedType {
    static constexpr bool own = prstHasOwnConverter<V>;
    static_assert(prstConvertsByType<V>, "no converter for this value type");
    using type = std::conditional_t<own, V, CObject>;
};

/// Binds the columns of one table to converters in one direction, by column name (exact); an
/// attribute reads or writes its column through it. The map is owned, the converters are not
/// (they belong to the proxy). A value converts by its own C++ type: the converter bound to a
/// column serves when it converts that type, the type's own converter otherwise, so a column's
/// type tag only says which texts are its null marker and how wide a number it holds. A
/// number that does not fit the column throws instead of being cut.
class CPrstAttrFunctor {
public:
    struct Binding {
        const CIPrstConverter* converter = nullptr;
        std::string typeTag;
        /// How the type tag's column stores values, known once the tag is set.
        CPrstValueStorage storage = CPrstValueStorage::Unknown;
    };
    using Bindings = std::map<std::string, Binding>;

    CPrstAttrFunctor();
    CPrstAttrFunctor(const CPrstAttrFunctor&) = delete;
    CPrstAttrFunctor& operator=(const CPrstAttrFunctor&) = delete;
    virtual ~CPrstAttrFunctor();

    /// Inserts or replaces the column's entry; a null converter is an empty slot.
    void setConverter(const std::string& column, const CIPrstConverter* converter,
                      const std::string& typeTag = std::string());
    bool hasColumn(const std::string& column) const { return _bindings.count(column) != 0; }
    /// The bound converter; null for an empty slot or a column without entry.
    const CIPrstConverter* converter(const std::string& column) const;
    const Bindings& bindings() const { return _bindings; }
    /// A number that no other functor and no other state of this one's entries has: what a
    /// reader found through the entries stays good as long as the stamp is the same.
    uint64_t stamp() const { return _stamp; }
    /// The column's entry, null without one. Entries are replaced in place, never removed, so
    /// a caller may keep the pointer as long as the functor lives.
    const Binding* binding(const std::string& column) const {
        const auto it = _bindings.find(column);
        return it == _bindings.end() ? nullptr : &it->second;
    }

    /// The value as the column's text; a column without entry throws.
    template <class V>
    void convertTo(const std::string& column, const V& value, std::string& text) const {
        using C = typename CPrstConvertedType<V>::type;
        const Binding& binding = _find(column, "CPrstAttrFunctor::convertTo");
        if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
            if constexpr (std::is_signed_v<V>)
                _checkFits(binding, column, static_cast<int64_t>(value));
            else
                _checkFitsUnsigned(binding, column, static_cast<uint64_t>(value));
        } else if constexpr (std::is_same_v<V, CTimeT>) {
            _checkFits(binding, column, _seconds(value));
        }
        const auto* typed =
            dynamic_cast<const CPrstToConverter<C, std::string>*>(binding.converter);
        if (typed == nullptr)
            typed = &_own<CPrstToConverter<C, std::string>>();
        typed->convert(static_cast<const C&>(value), text);
    }
    /// The column's text as a value; a column without entry throws.
    template <class V>
    void convertFrom(const std::string& column, const std::string& text, V& value) const {
        convertFrom(_find(column, "CPrstAttrFunctor::convertFrom"), text, value);
    }
    /// The same through an entry found before (see binding).
    template <class V>
    void convertFrom(const Binding& binding, const std::string& text, V& value) const {
        using C = typename CPrstConvertedType<V>::type;
        const auto* typed =
            dynamic_cast<const CPrstFromConverter<std::string, C>*>(binding.converter);
        if (typed == nullptr)
            typed = &_own<CPrstFromConverter<std::string, C>>();
        typed->convert(text, static_cast<C&>(value));
    }
    /// The hex store's bytes into the column's large blob.
    void convertTo(const std::string& column, const CHexStore& value, CDBLargeBlob& blob) const;
    /// The column's large blob into the hex store.
    void convertFrom(const std::string& column, CDBLargeBlob& blob, CHexStore& value) const;

private:
    template <class K>
    static const K& _own() {
        static const K converter{};
        return converter;
    }
    static int64_t _seconds(const CTimeT& time);
    const Binding& _find(const std::string& column, const char* method) const;
    void _checkFits(const Binding& binding, const std::string& column, int64_t value) const;
    void _checkFitsUnsigned(const Binding& binding, const std::string& column,
                            uint64_t value) const;
    [[noreturn]] void _refuse(const Binding& binding, const std::string& column,
                              const std::string& value) const;

    /// The next stamp of the process's functors.
    static uint64_t _nextStamp();

    Bindings _bindings;
    uint64_t _stamp;
};

} // namespace qel
