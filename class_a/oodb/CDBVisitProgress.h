// class_a/oodb/CDBVisitProgress.h
#pragma once
#include <cstdint>

namespace qel {

class CDBResultClone;

/// Told about every record a prototype's walk visits, with the visit's result.
class CDBVisitProgress {
public:
    virtual ~CDBVisitProgress();

    virtual void progress(CDBResultClone& record, uint8_t result) = 0;
};

} // namespace qel
