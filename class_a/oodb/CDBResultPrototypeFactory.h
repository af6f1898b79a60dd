// class_a/oodb/CDBResultPrototypeFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <string>

namespace qel {

class CDBBaseSession;
class CDBEnginePrototype;

/// Makes an engine's record prototypes (product 8) by name for a session.
class CDBResultPrototypeFactory : public CDBProductFactory {
public:
    using Product = CDBEnginePrototype;

    CDBResultPrototypeFactory() = default;
    ~CDBResultPrototypeFactory() override;

    virtual CDBEnginePrototype* create() = 0;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    CDBBaseSession* session() const { return _session; }
    void setSession(CDBBaseSession* session) { _session = session; }

private:
    std::string _name;
    CDBBaseSession* _session = nullptr;
};

} // namespace qel
