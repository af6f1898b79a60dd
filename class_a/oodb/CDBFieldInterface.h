// class_a/oodb/CDBFieldInterface.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBLargeBlob.h"
#include "class_a/oodb/CDBValueStore.h"

#include <cstdint>
#include <string>

namespace qel {

/// One column of a table as an engine exposes it: its name and field type, the engine's data
/// stores through which it is read and written, and three typed value stores. Engines derive
/// from it; the defaults answer zero values and empty texts.
class CDBFieldInterface {
public:
    using IntStore = CDBValueStore<int32_t>;
    using DoubleStore = CDBValueStore<double>;
    using TextStore = CDBValueStore<std::string>;

    CDBFieldInterface() = default;
    /// The type is read from its tag.
    CDBFieldInterface(const std::string& name, const std::string& typeTag, int64_t value);
    /// The four links and the type only; name, stores, flag and value start empty.
    CDBFieldInterface(const CDBFieldInterface& other);
    CDBFieldInterface& operator=(const CDBFieldInterface&) = delete;
    virtual ~CDBFieldInterface();

    virtual double doubleValue();
    virtual int64_t intValue();
    /// The value as text, as records read every column that is not a binary blob.
    virtual std::string columnText();
    /// The value as text, as the numeric context reads a key.
    virtual std::string textValue();
    /// The tag of the field's type.
    virtual std::string typeName();
    /// Writes the blob into the column.
    virtual CDBFieldInterface& accept(CDBLargeBlob& blob);
    virtual CDBFieldInterface& assignText(const std::string& text);
    virtual CDBFieldInterface& assignDouble(double value);
    /// Fills the blob from the column; the default only lets the pointer go.
    virtual void setBlob(CDBLargeBlobPtr blob);

    /// The store through which the column is written; a read-only column throws
    /// CDBException<3>.
    void* getInputDataStore() const;
    /// The store through which the column is read; a column not open for reading throws
    /// CDBException<2>.
    void* getOutputDataStore() const;
    bool isWritable() const { return _inputStore != nullptr; }
    bool isReadable() const { return _outputStore != nullptr; }
    const CDBFieldType& type() const { return _type; }
    void setType(const CDBFieldType& type) { _type = type; }

    // Typed values through the value stores; a field without the store throws.
    int32_t writeIntValue(int32_t value);
    int32_t writeDoubleValue(double value);
    int32_t writeTextValue(const std::string& value);
    int32_t readIntValue(int32_t hint);
    double readDoubleValue();
    std::string readTextValue();
    /// The text store's value without reading; empty before the first use.
    std::string cachedTextValue() const;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    void* firstLink() const { return _firstLink; }
    void setFirstLink(void* link) { _firstLink = link; }
    void* inputStore() const { return _inputStore; }
    void setInputStore(void* store) { _inputStore = store; }
    void* thirdLink() const { return _thirdLink; }
    void setThirdLink(void* link) { _thirdLink = link; }
    void* outputStore() const { return _outputStore; }
    void setOutputStore(void* store) { _outputStore = store; }
    IntStore* intStore() const { return _intStore; }
    void setIntStore(IntStore* store) { _intStore = store; }
    DoubleStore* doubleStore() const { return _doubleStore; }
    void setDoubleStore(DoubleStore* store) { _doubleStore = store; }
    TextStore* textStore() const { return _textStore; }
    void setTextStore(TextStore* store) { _textStore = store; }
    uint8_t flag() const { return _flag; }
    void setFlag(uint8_t flag) { _flag = flag; }
    int64_t value() const { return _value; }
    void setValue(int64_t value) { _value = value; }

private:
    template <class V>
    CDBValueStore<V>& _store(CDBValueStore<V>* store, bool writing) const;

    void* _firstLink = nullptr;
    void* _inputStore = nullptr;
    void* _thirdLink = nullptr;
    void* _outputStore = nullptr;
    std::string _name;
    CDBFieldType _type;
    IntStore* _intStore = nullptr;
    DoubleStore* _doubleStore = nullptr;
    TextStore* _textStore = nullptr;
    uint8_t _flag = 0;
    int64_t _value = 0;
};

} // namespace qel
