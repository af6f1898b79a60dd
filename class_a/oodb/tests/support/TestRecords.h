// class_a/oodb/tests/support/TestRecords.h
#pragma once
#include "class_a/oodb/CDBBlobSegment.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBResultPrototype.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

/// A record that counts how often records of its kind are destroyed.
class CountedRecord : public CDBResultClone {
public:
    // The counter is the test's and must outlive every record that points to it; null turns the
    // counting off.
    explicit CountedRecord(CDBResultPrototype* prototype, int* deaths = nullptr)
        : CDBResultClone(prototype, true, nullptr), _deaths(deaths) {}
    ~CountedRecord() override {
        if (_deaths != nullptr)
            ++*_deaths;
    }

private:
    int* _deaths;
};

/// An in-memory blob whose bytes always live in its segment.
class MemoryBlob : public CDBLargeBlob {
public:
    explicit MemoryBlob(void* engine = nullptr, int* deaths = nullptr)
        : _segment(0), _engine(engine), _deaths(deaths) {}
    ~MemoryBlob() override {
        if (_deaths != nullptr)
            ++*_deaths;
    }
    // Matches segment(), which hands out the bytes directly.
    int32_t storageKind() const override { return kInline; }
    CDBBlobSegment& segment() override { return _segment; }
    // An independent copy: later writes to the blob do not change it, unlike the reference from
    // segment().
    std::unique_ptr<CDBBlobSegment> readAll() override {
        return std::make_unique<CDBBlobSegment>(_segment);
    }
    // Does the same as write: the old bytes are replaced, not appended to.
    void writeInline(const char* bytes, size_t length) override { _segment.assign(bytes, length); }
    void write(const char* bytes, size_t length) override { _segment.assign(bytes, length); }
    // Does nothing, so the field keeps its value.
    void writeToField(CDBFieldInterface&) override {}
    void* engineValue() const override { return _engine; }

private:
    CDBBlobSegment _segment;
    void* _engine;
    int* _deaths;
};

/// A blob map that records what it was asked to make.
class MemoryBlobMap : public CDBLargeBlobMap {
public:
    struct Made {
        std::string column;
        int32_t type;
        void* engine;
    };

    // The copy takes along the entries made so far; after that each map logs only its own.
    std::unique_ptr<CDBLargeBlobMap> clone() const override {
        return std::make_unique<MemoryBlobMap>(*this);
    }
    // Logs the request, then returns a new blob that carries the same engine value and has no
    // death counter. The map keeps no pointer to it, so the receiver has to delete it.
    CDBLargeBlob* makeBlob(const std::string& column, const CDBFieldType& type,
                           void* engine) override {
        made.push_back({column, type.code(), engine});
        return new MemoryBlob(engine);
    }

    std::vector<Made> made;
};

} // namespace qel::test
