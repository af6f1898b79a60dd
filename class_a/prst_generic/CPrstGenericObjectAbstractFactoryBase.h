// class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h
#pragma once
#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace qel {

class CPrstContext;
class CPrstSecuredObjectImpl;

/// The object registry that registers persistent classes by class name: an ordered list of
/// factory-function maps, each tying class names to registering members of one factory; the
/// generic map comes first, a derived factory appends its own. The first map that holds a
/// name runs its member. One thread, no lock.
class CPrstGenericObjectAbstractFactoryBase : public CIPrstObjectAbstractFactory {
public:
    using ClassNames = std::deque<std::string>;

    /// Class names to registering members of one factory.
    class CIFactoryFuncMap {
    public:
        virtual ~CIFactoryFuncMap() = default;
        /// Runs the member of the name and answers true; false, running nothing, for a name
        /// the map does not hold (names compare exactly).
        virtual bool callFunc(const std::string& className) = 0;
    };

    /// The map of a FACTORY: MAP is an ordered map from class name to a member of FACTORY
    /// without arguments or result; a virtual member runs the factory's own implementation.
    template <class MAP, class FACTORY>
    class CFactoryFuncMap : public CIFactoryFuncMap {
    public:
        /// Owns the map, not the factory.
        CFactoryFuncMap(MAP* map, FACTORY* factory) : _map(map), _factory(factory) {}
        CFactoryFuncMap(const CFactoryFuncMap&) = delete;
        CFactoryFuncMap& operator=(const CFactoryFuncMap&) = delete;
        ~CFactoryFuncMap() override { delete _map; }

        bool callFunc(const std::string& className) override {
            if (_map == nullptr)
                return false;
            const auto found = _map->find(className);
            if (found == _map->end())
                return false;
            (_factory->*(found->second))();
            return true;
        }
        const MAP* map() const { return _map; }

    private:
        MAP* _map;
        FACTORY* _factory;
    };

    using Member = void (CPrstGenericObjectAbstractFactoryBase::*)();
    using GenericMap = std::map<std::string, Member>;

    /// Builds the generic map and lists it first.
    CPrstGenericObjectAbstractFactoryBase(CPrstAbstractFactory* roof, ClassNames classNames,
                                          CPrstContext* context);
    /// Maps still listed (no release ran) go with the factory.
    ~CPrstGenericObjectAbstractFactoryBase() override;

    /// Registers the class names in list order; an unknown name ends the pass with the
    /// registrations before it kept.
    bool build() override;
    /// Releases the object prototypes, empties the registry and deletes the maps, newest
    /// first; later registrations find no map.
    void clear() override;

    /// The persistence context the registering members make their default objects with.
    CPrstContext* context() const { return _context; }
    const ClassNames& classNames() const { return _classNames; }
    size_t funcMapCount() const { return _funcMaps.size(); }
    /// The default secured-object record, set by the secured-object registration.
    const CPrstUserClassPtr<CPrstSecuredObjectImpl>& defaultSecuredObject() const {
        return _defaultSecuredObject;
    }

    /// Registers one class by name through the first map that holds it; a name no map holds
    /// throws CPrstException<14>.
    bool _callFunc(const std::string& className);

protected:
    /// Appends a map, which the factory owns from then on.
    void _addFuncMap(std::unique_ptr<CIFactoryFuncMap> map);
    /// Registers the class prototypes of C at LEVEL and an object prototype over the default
    /// object, whose identity has the table; derived factories register their classes so.
    template <class LEVEL, class C>
    CPrstUserClassPtr<LEVEL> _registerClass(C* object, const std::string& table);
private:
    /// The registering members of the generic classes.
    void _fillGenericMap(GenericMap& map);
    void _registerSecuredObject();
    void _registerDeviceAccount();
    void _registerKeyValue();
    void _registerDomainID();
    void _registerDomainNameID();
    void _registerIPAddress();
    void _registerCapability();
    void _registerUserAccount();
    void _registerRole();
    void _registerUserAccessControl();
    void _registerDeviceAccessControl();
    void _registerDomain();
    void _registerDomainGroup();
    void _registerSQLQuery();
    void _registerSQLQueryGroup();
    void _registerSNMPQuery();
    void _registerSNMPQueryGroup();
    ClassNames _classNames;
    std::vector<std::unique_ptr<CIFactoryFuncMap>> _funcMaps;
    CPrstUserClassPtr<CPrstSecuredObjectImpl> _defaultSecuredObject;
    CPrstContext* _context;
};

// One class's registration: its class prototypes under its name, then its object prototype
// over a default object that has new records, instance mode 0 and no dirty attribute; the
// object prototype goes into the map (a name registered before keeps its first) and the list.
template <class LEVEL, class C>
CPrstUserClassPtr<LEVEL> CPrstGenericObjectAbstractFactoryBase::_registerClass(C* object,
                                                                        const std::string& table) {
    const std::string& name = C::prstClassName();
    CPrstDBSession* root = session();
    // Every level of the class chain holds the concrete class under its name.
    CPrstUserClassFactory<LEVEL>(root).template registerPrototype<C>(name);
    if constexpr (!std::is_same_v<LEVEL, C>)
        CPrstUserClassFactory<C>(root).template registerPrototype<C>(name);
    std::unique_ptr<C> made(object);
    made->setPrototypeInstance();
    LEVEL* filled = CPrstUserClassFactory<LEVEL>(root).createNew(name, table, 0, made.get());
    (void)made.release();
    CPrstUserClassPtr<LEVEL> pointer(root, filled);
    filled->setInstanceMode(0);
    const CIPrstObjectPrototypePtr prototype(new CPrstObjectPrototype<LEVEL>(pointer, this));
    _insert(name, prototype);
    _keep(prototype);
    return pointer;
}

} // namespace qel
