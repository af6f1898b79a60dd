// class_a/oodb_persistence/CPrstTableSeqNr.h
#pragma once
#include "class_a/oodb_persistence/CPtrFlavours.h"

#include <cstdint>

namespace qel {

/// The next table sequence number of one persistence set-up: tables are numbered from 0 in
/// the order their proxies are made.
class CPrstTableSeqNr {
public:
    explicit CPrstTableSeqNr(int32_t start) : _value(start) {}
    CPrstTableSeqNr(const CPrstTableSeqNr&) = default;
    CPrstTableSeqNr& operator=(const CPrstTableSeqNr&) = default;

    int32_t value() const { return _value; }
    void increment() { ++_value; }

private:
    int32_t _value;
};

/// The counter as the set-up shares it: counted across threads, every call through the
/// pointer holds the mutex that all copies share.
using CPrstTableSeqNrPtr = CLockedSharedPtr<CPrstTableSeqNr>;

} // namespace qel
