// class_a/oodb/CDBValueStore.h
#pragma once
#include "class_a/oodb/CDBValueData.h"

#include <cstdint>
#include <memory>

namespace qel {

/// An engine's store of one typed column value: it makes its data object on first use (the
/// integer store is given the requested integer) and keeps it.
template <class V>
class CDBValueStore {
public:
    virtual ~CDBValueStore() = default;

    /// The data object, made on first use.
    CDBValueData<V>& data(int32_t hint = 0) {
        if (!_data)
            _data.reset(make(hint));
        return *_data;
    }
    /// The data object when it was made; none before.
    CDBValueData<V>* existing() const { return _data.get(); }

protected:
    virtual CDBValueData<V>* make(int32_t hint) = 0;

private:
    std::unique_ptr<CDBValueData<V>> _data;
};

} // namespace qel
