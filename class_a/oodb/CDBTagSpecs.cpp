// class_a/oodb/CDBTagSpecs.cpp
#include "class_a/oodb/CDBTagSpecs.h"

#include "class_a/oodb/CDBException.h"

namespace qel {

CDBTagSpecs& CDBTagSpecs::operator=(const CDBTagSpecs& other) {
    if (&other == this)
        return *this;
    _spec = other._spec;
    _name = other._name;
    _seqNr = other._seqNr;
    _prepared = other._prepared;
    return *this;
}

CDBTagSpecs::~CDBTagSpecs() = default;

void CDBTagSpecs::insert(const std::string& name, const CDBTagSpec& spec) {
    if (!_spec.tag().empty())
        QEL_THROW(CDBException<16>, "CDBTagSpecs::insert",
                  CMessage("Cannot insert precompiled statement '%1'.") << name,
                  CMessage("Statement '%1' already exists.") << _spec.tag());
    CDBTagSpec copy(spec);
    copy.setTag(name);
    _spec.swap(copy);
}

void CDBTagSpecs::setAdapterInfo(const std::string& name,
                                 std::unique_ptr<CDBTagSpec::AdapterInfo> info) {
    if (_spec.tag().empty() || _spec.tag() != name) {
        info.reset();
        QEL_THROW(CDBException<16>, "CDBTagSpecs::setAdapterInfo",
                  CMessage("Cannot set adapter info for tag '%1'.") << name,
                  CMessage("No such tag."));
    }
    _spec.setAdapterInfo(std::move(info));
}

} // namespace qel
