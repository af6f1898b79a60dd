// class_a/oodb_persistence/tests/ConverterTestSupport.h
#pragma once
#include "class_a/oodb/CDBBlobSegment.h"
#include "class_a/oodb/CDBLargeBlob.h"
#include "class_a/standard/CObject.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

/// A large blob of either storage kind that counts its inline and ordinary writes.
class TestBlob : public CDBLargeBlob {
public:
    explicit TestBlob(int32_t kind) : _kind(kind), _segment(0) {}

    int32_t storageKind() const override { return _kind; }
    CDBBlobSegment& segment() override { return _segment; }
    std::unique_ptr<CDBBlobSegment> readAll() override {
        ++reads;
        auto all = std::make_unique<CDBBlobSegment>(1);
        all->assign(bytes.data(), bytes.size());
        return all;
    }
    void writeInline(const char* data, size_t length) override {
        ++inlineWrites;
        _segment.assign(data, length);
        bytes.assign(data, data + length);
    }
    void write(const char* data, size_t length) override {
        ++writes;
        bytes.assign(data, data + length);
    }
    void writeToField(CDBFieldInterface&) override {}
    void* engineValue() const override { return nullptr; }

    /// Puts the bytes where a read finds them: the segment of an inline blob, else the store.
    void fill(const std::string& data) {
        bytes.assign(data.begin(), data.end());
        if (_kind == kInline)
            _segment.assign(data.data(), data.size());
    }

    std::vector<char> bytes;
    int reads = 0;
    int inlineWrites = 0;
    int writes = 0;

private:
    int32_t _kind;
    CDBBlobSegment _segment;
};

/// A value object whose text is what it was set from.
class TestValue : public CObject {
public:
    void string(const std::string& text) override { value = text; }
    std::string string() const override { return value; }
    std::string value = "unset";
};

} // namespace qel::test
