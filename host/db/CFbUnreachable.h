// host/db/CFbUnreachable.h
#pragma once
#include "class_a/standard/CException.h"

namespace qel::host {

/// A failure to attach because the database server cannot be reached (down, unreachable, or
/// gone mid-call), as opposed to one it refused; texts as any other failure's.
class CFbUnreachable : public CException {
public:
    CException* clone() const override { return new CFbUnreachable(*this); }
};

} // namespace qel::host
