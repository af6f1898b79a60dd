// class_a/oodb/CDBDatabaseDescriptor.h
#pragma once
#include <cstdint>

namespace qel {

/// An engine's description of the database that a thread's factories serve; the layer reads
/// only its engine kind: 0 Firebird, 1 CodeBase, any other value no engine.
class CDBDatabaseDescriptor {
public:
    virtual ~CDBDatabaseDescriptor();

    virtual int32_t engineKind() const = 0;
};

} // namespace qel
