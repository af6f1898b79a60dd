// class_a/oodb/CDBFieldInterface.cpp
#include "class_a/oodb/CDBFieldInterface.h"

#include "class_a/oodb/CDBException.h"

namespace qel {

// Gives a column its default behaviour and its checked access to the data and value stores. Typed
// reads and writes first pass through _store(), which turns a missing store into an exception,
// then take the store's value data: a write sets the value before calling write(), a read calls
// read() before fetching the value. The stores are plain pointers that this class neither creates
// nor deletes.
CDBFieldInterface::CDBFieldInterface(const std::string& name, const std::string& typeTag,
                                     int64_t value)
    : _name(name), _type(typeTag), _value(value) {}

// The typed value stores stay null in the copy, so its typed reads and writes throw until stores
// are set.
CDBFieldInterface::CDBFieldInterface(const CDBFieldInterface& other)
    : _firstLink(other._firstLink), _inputStore(other._inputStore), _thirdLink(other._thirdLink),
      _outputStore(other._outputStore), _type(other._type) {}

CDBFieldInterface::~CDBFieldInterface() = default;

double CDBFieldInterface::doubleValue() {
    return 0.0;
}

int64_t CDBFieldInterface::intValue() {
    return 0;
}

std::string CDBFieldInterface::columnText() {
    return std::string();
}

std::string CDBFieldInterface::textValue() {
    return std::string();
}

// Throws CDBException<14> when the type's code has no tag, for example 13.
std::string CDBFieldInterface::typeName() {
    return _type.string();
}

// Control is handed to the blob, which does the writing with this field as its target.
CDBFieldInterface& CDBFieldInterface::accept(CDBLargeBlob& blob) {
    blob.writeToField(*this);
    return *this;
}

// The base ignores the text and returns the field, so calls can still be chained.
CDBFieldInterface& CDBFieldInterface::assignText(const std::string&) {
    return *this;
}

CDBFieldInterface& CDBFieldInterface::assignDouble(double) {
    return *this;
}

void CDBFieldInterface::setBlob(CDBLargeBlobPtr blob) {
    blob = nullptr;
}

void* CDBFieldInterface::getInputDataStore() const {
    if (_inputStore == nullptr)
        QEL_THROW(CDBException<3>, "CDBFieldInterface::getInputDataStore",
                  CMessage("Unable to write column value."), CMessage("Column is read-only."));
    return _inputStore;
}

void* CDBFieldInterface::getOutputDataStore() const {
    if (_outputStore == nullptr)
        QEL_THROW(CDBException<2>, "CDBFieldInterface::getOutputDataStore",
                  CMessage("Unable to read column value."),
                  CMessage("Column has not been opened for read."));
    return _outputStore;
}

// The writing flag only picks the exception kind for a null store: 3 for a write, 2 for a read, so
// callers can tell them apart.
template <class V>
CDBValueStore<V>& CDBFieldInterface::_store(CDBValueStore<V>* store, bool writing) const {
    if (store == nullptr) {
        if (writing)
            QEL_THROW(CDBException<3>, "CDBFieldInterface::writeValue",
                      CMessage("Unable to write column value."),
                      CMessage("Column has no value store."));
        QEL_THROW(CDBException<2>, "CDBFieldInterface::readValue",
                  CMessage("Unable to read column value."), CMessage("Column has no value store."));
    }
    return *store;
}

// The value also goes to the store as the argument of data(), which the double and text stores are
// called without. The result is whatever write() returns.
int32_t CDBFieldInterface::writeIntValue(int32_t value) {
    CDBValueData<int32_t>& data = _store(_intStore, true).data(value);
    data.setValue(value);
    return data.write();
}

int32_t CDBFieldInterface::writeDoubleValue(double value) {
    CDBValueData<double>& data = _store(_doubleStore, true).data();
    data.setValue(value);
    return data.write();
}

int32_t CDBFieldInterface::writeTextValue(const std::string& value) {
    CDBValueData<std::string>& data = _store(_textStore, true).data();
    data.setValue(value);
    return data.write();
}

int32_t CDBFieldInterface::readIntValue(int32_t hint) {
    CDBValueData<int32_t>& data = _store(_intStore, false).data(hint);
    data.read();
    return data.value();
}

double CDBFieldInterface::readDoubleValue() {
    CDBValueData<double>& data = _store(_doubleStore, false).data();
    data.read();
    return data.value();
}

std::string CDBFieldInterface::readTextValue() {
    CDBValueData<std::string>& data = _store(_textStore, false).data();
    data.read();
    return data.value();
}

// Null at either step, no store or no value data yet, gives an empty text instead of an exception,
// unlike readTextValue().
std::string CDBFieldInterface::cachedTextValue() const {
    const CDBValueData<std::string>* data =
        _textStore != nullptr ? _textStore->existing() : nullptr;
    return data != nullptr ? data->value() : std::string();
}

} // namespace qel
