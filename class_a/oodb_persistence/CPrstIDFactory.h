// class_a/oodb_persistence/CPrstIDFactory.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CDBRecordBatch;
class CPrstID;
class CPrstSimpleID;

/// Builds an object's identity from the records fetched for it.
class CPrstIDFactory {
public:
    CPrstIDFactory() = default;
    virtual ~CPrstIDFactory();

    /// A new id of the class with the main simple id; each record of the batch becomes the
    /// level of its prototype.
    std::unique_ptr<CPrstID> create(const std::string& className, bool multiLevel,
                                    const CPrstSimpleID& simpleID,
                                    const CDBRecordBatch& batch) const;
    /// The same id by value.
    CPrstID build(const std::string& className, bool multiLevel, const CPrstSimpleID& simpleID,
                  const CDBRecordBatch& batch) const;
};

} // namespace qel
