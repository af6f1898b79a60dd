// class_a/prst_generic/CPrstGenericInitializer.h
#pragma once
#include "class_a/oodb_persistence/CPrstProxyArgs.h"
#include "class_a/prst_generic/CGenericMetaAbstractFactory.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CMTOwnerPolicy.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CPrstContext;
class CPrstController;
class CPrstDBSession;
class CStringMap;

/// Makes one thread ready for the generic persistent classes: a meta factory for the context,
/// the thread's session opened on the database, the table aliases handed to the database
/// layer, the tables of the selected classes described, the classes registered by name, and
/// the type names and alias meanings left with the session. Everything it makes belongs to
/// the thread that runs init; the meta-factory pointer locks each call through it.
///
/// The context's controller is taken over by the meta factory, which deletes it with itself;
/// the context keeps only pointers to it and the session, which close (or the destructor,
/// when close did not run) clears, so the context must outlive an initializer never closed.
class CPrstGenericInitializer {
public:
    using ClassNames = std::deque<std::string>;
    using MetaFactoryPtr =
        CGeneralPtr<CGenericMetaAbstractFactory, CMTOwnerPolicy, CMethodLockPolicy>;

    CPrstGenericInitializer() = default;
    CPrstGenericInitializer(const CPrstGenericInitializer&) = delete;
    CPrstGenericInitializer& operator=(const CPrstGenericInitializer&) = delete;
    /// Deletes the session, then the meta factory and with it the controller.
    virtual ~CPrstGenericInitializer();

    /// Registration modes: 0 the default class list (classNames empty), 2 exactly classNames
    /// (not empty), any other none (classNames empty). The context's controller must have
    /// been made on the heap; init's meta factory owns it from then on. Returns the open
    /// session. A wrong mode or list throws before anything is made.
    virtual CPrstDBSession* init(CPrstContext* context, int32_t registrationMode,
                                 int32_t proxyOpenMode, int32_t schemaVersion,
                                 bool sharedConnections, ClassNames classNames);
    /// Releases the registrations, closes the session and clears the context's pointers.
    void close();
    /// Writes those of the built-in domain groups ("All", "Operators", "Device Specific") and
    /// domains ("Administrators", "Observers", "All devices") that the database lacks, each
    /// kind only when its class is registered; init runs it for the default class list. A
    /// record another thread wrote meanwhile counts as there. Returns the count written.
    int32_t storeBuiltIns();
    /// The same on a session made without an initializer, whose registry holds the classes.
    static int32_t storeBuiltIns(CPrstContext* context, CPrstDBSession* session);
    /// The last change the built-in records are stored with, the same on every host, so that
    /// two hosts hold them alike (each domain in the group "All", as a domain's text form puts
    /// it) before either changes one.
    static CTimeT builtInTime() { return CTimeT(1); }
    /// Whether the object of the record class ("domain", "domain_group") is a built-in record
    /// that nobody changed since it was stored: every host has it alike, so a full copy
    /// leaves it out.
    static bool isUntouchedBuiltIn(const std::string& recordClass, int32_t oid,
                                   const CTimeT& modTime);

    CPrstDBSession* session() const { return _session.get(); }
    CPrstController* controller() const { return _controller; }
    MetaFactoryPtr metaFactory() const { return _metaFactory; }

    void setSession(std::unique_ptr<CPrstDBSession> session);
    void setController(CPrstController* controller) { _controller = controller; }
    /// Releases the previous meta factory.
    void setMetaFactory(CGenericMetaAbstractFactory* factory) { _metaFactory = factory; }

    // The generic entries, which a derived initializer extends with its own.
    static void _defaultClassNames(ClassNames& names);
    static void _typeNames(ClassNames& names);
    static void _tableAliases(CStringMap& aliases, CPrstContext* context);
    static void _aliasTypes(CStringMap& meanings);
    /// Appends the argument sets of the listed generic classes; other names add nothing.
    void _registerSchemas(CPrstContext* context, std::vector<CPrstProxyArgs>& arguments,
                          const ClassNames& classNames) const;
    /// Hands the table aliases to the session, which passes them to the database facade.
    void _passNameMap(const CStringMap& aliases);

protected:
    void _openSession(CPrstContext* context, int32_t schemaVersion, bool sharedConnections);
    void _createAbstractFactory(CPrstContext* context, const std::vector<CPrstProxyArgs>& arguments,
                                const ClassNames& classNames, int32_t proxyOpenMode);

private:
    /// Forgets the context, clearing its pointers to this initializer's controller and session.
    void _clearContext();

    CPrstController* _controller = nullptr;
    MetaFactoryPtr _metaFactory;
    std::unique_ptr<CPrstDBSession> _session;
    CPrstContext* _context = nullptr;
};

} // namespace qel
