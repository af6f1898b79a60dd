// class_b/dhcp/dhcp_base/CHexStoreIO.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace qel {

/// The converter of byte strings: the whole value as one byte string, or with the element
/// attribute "len_prefix_width" a sequence of byte strings each preceded by its length.
template <class H> class CHexStoreIO final : public CValueIO<H> {
public:
    using Values = typename CValueIO<H>::Values;

    static constexpr bool kUsualOutput = true;

    explicit CHexStoreIO(CDHCPContext* context) : CValueIO<H>(context) {}

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext&) override {
        const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
        if (w == 0) {
            values.emplace_back(data, length, "-", 16);
            return data + length;
        }
        // Prefixed elements, and none of them: an empty list.
        const uint8_t* const end = data + length;
        const uint8_t* p = data;
        while (p < end) {
            const uint8_t* element = nullptr;
            uint32_t size = 0;
            p = this->_readPrefixed(p, end, w, element, size, option, "CHexStoreIO::valueInput");
            values.emplace_back(element, size, "-", 16);
        }
        return end;
    }

    /// Byte strings without length prefixes, the usual kind, go straight behind their header.
    /// In line, so that the option's own write is one call.
    [[gnu::always_inline]] uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                               Values& values, COption& option,
                                               COptionOutputContext& context) override {
        if (option.definition().plainLayout(option.sharesDefinition())) {
            // One byte string, the usual value: one copy behind the header.
            if (values.size() == 1 && values.front().size() != 0) {
                const H& value = values.front();
                uint8_t* end = this->template _exactOutput<true>(
                    out, capacity, tag, value.size(), option, [&](uint8_t* p) {
                        copyBytes(p, value.rawData(), value.size());
                        return p + value.size();
                    });
                if (end != nullptr)
                    return end;
                return _generalOutput(out, capacity, tag, values, option, context);
            }
            uint64_t size = 0;
            for (const H& value : values)
                size += value.size();
            if (size == 0)
                return values.empty() ? out : _generalOutput(out, capacity, tag, values, option, context);
            uint8_t* end = this->template _exactOutput<true>(out, capacity, tag, size, option,
                                                             [&](uint8_t* p) {
                for (const H& value : values) {
                    copyBytes(p, value.rawData(), value.size());
                    p += value.size();
                }
                return p;
            });
            if (end != nullptr)
                return end;
        }
        return _generalOutput(out, capacity, tag, values, option, context);
    }

    /// fullOutput of the usual option, one byte string of 1 to 16 bytes of a plain layout known
    /// already: without a call. Null for any other, which fullOutput writes.
    [[gnu::always_inline]] uint8_t* usualFullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                                    const Values& values,
                                                    const COption& option) const {
        if (values.size() != 1 || !option.sharesDefinition() ||
            !option.definition().madePlain())
            return nullptr;
        const H& value = values.front();
        const size_t size = value.size();
        if (size - 1 >= 16)
            return nullptr;
        uint8_t* p = this->template _usualHeader<true>(out, capacity, tag, size, option);
        if (p == nullptr)
            return nullptr;
        copyBytes(p, value.rawData(), size);
        return p + size;
    }

    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override {
        return this->_sizedValueOutput(out, capacity, values, option, context,
                                       "CHexStoreIO::valueOutput");
    }

    uint32_t valueSize(const Values& values, const COption& option) const override {
        const uint64_t w = option.definition().lenPrefixWidth(option.sharesDefinition());
        uint64_t size = 0;
        for (const H& value : values)
            size += value.size() + w;
        return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    }

    std::string valueText(const Values& values, const COption&, bool json) const override {
        std::string text;
        for (const H& value : values) {
            if (!text.empty())
                text += ", ";
            text += json ? '"' + value.string() + '"' : value.string();
        }
        return text;
    }

    bool set(const std::string& text, Values& values, COption& option, COptionInputContext&,
             bool) override {
        const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
        for (const std::string& field : COptionText::split(text, false)) {
            H scratch(uint64_t{16}, "-");
            scratch.string(COptionText::unescape(field));
            if (w != 0 && w < 4 && scratch.size() >= (uint64_t{1} << (8 * w)))
                this->_throwText("CHexStoreIO::set",
                                 qel::CMessage("Cannot set value '%1' for option %2.")
                                     << field << option.fullTagPath().string(),
                                 qel::CMessage("A byte string of %1 bytes does not fit a length "
                                               "prefix of %2 bytes.")
                                     << scratch.size() << w);
            values.push_back(scratch);
        }
        return true;
    }

    /// Copies `size` bytes; up to 16 of them without a library call.
    [[gnu::always_inline]] static void copyBytes(uint8_t* to, const uint8_t* from, size_t size) {
        if (size >= 8) {
            if (size > 16) {
                std::memcpy(to, from, size);
                return;
            }
            // Two words that overlap as far as the size needs.
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else {
            for (size_t i = 0; i < size; ++i)
                to[i] = from[i];
        }
    }

protected:
    /// An empty byte sequence, as read, writes back empty.
    bool _writesEmpty() const override { return true; }
    /// The general fullOutput, apart from the way taken in place.
    [[gnu::noinline]] uint8_t* _generalOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                              Values& values, COption& option,
                                              COptionOutputContext& context) {
        return CValueIO<H>::fullOutput(out, capacity, tag, values, option, context);
    }
    [[gnu::always_inline]] uint8_t* _fittedValueOutput(uint8_t* out, uint32_t, Values& values,
                                                       COption& option,
                                                       COptionOutputContext&) override {
        const uint32_t w = option.definition().lenPrefixWidth(option.sharesDefinition());
        if (w != 0)
            for (const H& value : values)
                this->_checkPrefix(value.size(), w, option, "CHexStoreIO::valueOutput", out);
        for (const H& value : values) {
            if (w != 0)
                out = CAbstractIO::put32bitToPtr(out, static_cast<uint32_t>(value.size()), w);
            if (value.size() != 0)
                std::memcpy(out, value.rawData(), value.size());
            out += value.size();
        }
        return out;
    }
};

} // namespace qel
