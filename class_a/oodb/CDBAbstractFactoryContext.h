// class_a/oodb/CDBAbstractFactoryContext.h
#pragma once
#include <cstdint>
#include <memory>

namespace qel {

class CDBAbstractFactory;
class CDBDatabaseDescriptor;

/// What a thread registered with the database abstract factory facade: the engine's abstract
/// factory (owned), the argument handed to every factory entry and the database descriptor
/// (not owned) whose engine kind decides whether products may be made.
class CDBAbstractFactoryContext {
public:
    CDBAbstractFactoryContext(CDBDatabaseDescriptor* descriptor, CDBAbstractFactory* factory,
                              intptr_t factoryArgument);
    CDBAbstractFactoryContext(const CDBAbstractFactoryContext&) = delete;
    CDBAbstractFactoryContext& operator=(const CDBAbstractFactoryContext&) = delete;
    /// Deletes the abstract factory.
    virtual ~CDBAbstractFactoryContext();

    CDBAbstractFactory* abstractFactory() const { return _factory.get(); }
    /// Gives the abstract factory back to the caller; the context then holds none.
    CDBAbstractFactory* releaseAbstractFactory() { return _factory.release(); }
    intptr_t factoryArgument() const { return _factoryArgument; }
    CDBDatabaseDescriptor* descriptor() const { return _descriptor; }
    /// The descriptor's engine kind; -1 (no engine) without a descriptor.
    int32_t engineKind() const;

private:
    std::unique_ptr<CDBAbstractFactory> _factory;
    intptr_t _factoryArgument;
    CDBDatabaseDescriptor* _descriptor;
};

} // namespace qel
