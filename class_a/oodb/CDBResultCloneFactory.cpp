// class_a/oodb/CDBResultCloneFactory.cpp
#include "class_a/oodb/CDBResultCloneFactory.h"

#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb/CDBTransactionVisitor.h"

namespace qel {

CDBResultCloneFactory::~CDBResultCloneFactory() = default;

CDBResultClone* CDBResultCloneFactory::create(CDBResultPrototype& prototype,
                                              CDBTransactionVisitor& visitor,
                                              std::unique_ptr<CDBLargeBlobMap> largeBlobs,
                                              const CDBDataPtr&) {
    auto record =
        std::make_unique<CDBResultClone>(&prototype, visitor.refreshable(), std::move(largeBlobs));
    record->clearPrimaryKey();
    if (!prototype.foreignKeyClasses().empty() && record->foreignKeys() != nullptr)
        record->foreignKeys()->build(prototype.foreignKeyClasses(), *record);
    return record.release();
}

} // namespace qel
