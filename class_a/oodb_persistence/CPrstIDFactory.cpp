// class_a/oodb_persistence/CPrstIDFactory.cpp
#include "class_a/oodb_persistence/CPrstIDFactory.h"

#include "class_a/oodb_persistence/CPrstID.h"

namespace qel {

CPrstIDFactory::~CPrstIDFactory() = default;

std::unique_ptr<CPrstID> CPrstIDFactory::create(const std::string& className, bool multiLevel,
                                                const CPrstSimpleID& simpleID,
                                                const CDBRecordBatch& batch) const {
    return std::make_unique<CPrstID>(build(className, multiLevel, simpleID, batch));
}

CPrstID CPrstIDFactory::build(const std::string& className, bool multiLevel,
                              const CPrstSimpleID& simpleID, const CDBRecordBatch& batch) const {
    CPrstID id(className, multiLevel ? 1 : 0, simpleID);
    id.assignRecords(batch);
    return id;
}

} // namespace qel
