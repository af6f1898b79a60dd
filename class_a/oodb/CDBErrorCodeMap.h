// class_a/oodb/CDBErrorCodeMap.h
#pragma once

namespace qel {

/// An engine's map of its error codes; every table interface makes one.
class CDBErrorCodeMap {
public:
    virtual ~CDBErrorCodeMap();
};

} // namespace qel
