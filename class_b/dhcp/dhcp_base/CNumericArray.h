// class_b/dhcp/dhcp_base/CNumericArray.h
#pragma once
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CObject.h"
#include "class_a/standard/CParseException.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qel {

/// N signed counters, all 0 at first. Each counter is changed and read atomically, so that
/// threads raising counters never wait for each other nor for a reader; sums wrap around.
/// The text form is "0=<value>,1=<value>,...".
template <class T, size_t N>
class CNumericArray : public qel::CObject {
    static_assert(std::is_signed_v<T> && std::is_integral_v<T>);
    using Unsigned = std::make_unsigned_t<T>;

public:
    static constexpr size_t kSize = N;

    CNumericArray() {
        for (auto& v : _values)
            v.store(0, std::memory_order_relaxed);
    }
    /// Atomic and without a lock on this platform: the packet path never blocks.
    static constexpr bool kLockFree = std::atomic<Unsigned>::is_always_lock_free;
    CNumericArray(const CNumericArray& other) : qel::CObject(other) { _copy(other); }
    CNumericArray& operator=(const CNumericArray& other) {
        if (&other != this)
            _copy(other);
        return *this;
    }
    ~CNumericArray() override = default;

    /// No bounds check: callers check the index.
    T value(size_t i) const { return static_cast<T>(_values[i].load(std::memory_order_relaxed)); }
    void setValue(size_t i, T value) {
        _values[i].store(static_cast<Unsigned>(value), std::memory_order_relaxed);
    }
    void increment(size_t i) { add(i, 1); }
    void add(size_t i, T delta) {
        _values[i].fetch_add(static_cast<Unsigned>(delta), std::memory_order_relaxed);
    }

    CNumericArray& operator+=(const CNumericArray& other) {
        for (size_t i = 0; i < N; ++i)
            add(i, other.value(i));
        return *this;
    }
    CNumericArray& operator-=(const CNumericArray& other) {
        for (size_t i = 0; i < N; ++i)
            add(i, static_cast<T>(Unsigned{0} - static_cast<Unsigned>(other.value(i))));
        return *this;
    }

    /// Items "<index>=<value>" split at ","; an index outside 0 to N-1 is ignored, counters not
    /// named keep their values. An item that is no pair of decimal numbers fails the whole text
    /// and changes nothing.
    void string(const std::string& text) override {
        if (text.empty())
            return;
        std::vector<std::pair<int64_t, T>> items;
        size_t start = 0;
        for (;;) {
            const size_t comma = text.find(',', start);
            const std::string item =
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            items.push_back(_parseItem(item));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        for (const auto& [index, value] : items)
            if (index >= 0 && static_cast<uint64_t>(index) < N)
                setValue(static_cast<size_t>(index), value);
    }
    std::string string() const override {
        std::string text;
        text.reserve(N * 4);
        for (size_t i = 0; i < N; ++i) {
            if (i != 0)
                text += ',';
            text += std::to_string(i);
            text += '=';
            text += std::to_string(value(i));
        }
        return text;
    }

private:
    void _copy(const CNumericArray& other) {
        for (size_t i = 0; i < N; ++i)
            setValue(i, other.value(i));
    }

    std::pair<int64_t, T> _parseItem(const std::string& item) const {
        const size_t equals = item.find('=');
        if (equals != std::string::npos && _isDecimal(item.substr(0, equals)) &&
            _isDecimal(item.substr(equals + 1))) {
            try {
                return {qel::CNumberConversion::toInt64(item.substr(0, equals)),
                        static_cast<T>(qel::CNumberConversion::toInt64(item.substr(equals + 1)))};
            } catch (const qel::CException&) {
                // out of range: refused below
            }
        }
        QEL_THROW(qel::CParseException, "CNumericArray::string",
                  qel::CMessage("Cannot read counter item '%1'.") << item,
                  qel::CMessage("Invalid value."));
    }
    /// An optional "-" and at least one digit, nothing else.
    static bool _isDecimal(const std::string& text) {
        size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return true;
    }

    // Unsigned, so that sums wrap around instead of overflowing.
    std::atomic<Unsigned> _values[N];
};

} // namespace qel
