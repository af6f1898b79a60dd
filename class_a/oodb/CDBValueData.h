// class_a/oodb/CDBValueData.h
#pragma once
#include <cstdint>

namespace qel {

/// An engine's data object for one typed column value (a 32-bit integer, a double or a text):
/// read takes the value from the engine, write hands it to the engine; both answer the engine's
/// status.
template <class V>
class CDBValueData {
public:
    virtual ~CDBValueData() = default;

    virtual int32_t read() = 0;
    virtual int32_t write() = 0;

    const V& value() const { return _value; }
    void setValue(const V& value) { _value = value; }

private:
    V _value{};
};

} // namespace qel
