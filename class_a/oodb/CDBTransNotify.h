// class_a/oodb/CDBTransNotify.h
#pragma once
#include <cstdint>

namespace qel {

class CDBTableInterfaceProxy;
class CDBTransParam;

/// What a table interface proxy tells the other tables of its session: the id and access mode
/// of the transaction it started, or id 0 when it ended it.
class CDBTransNotify {
public:
    CDBTransNotify() = default;
    CDBTransNotify(int32_t id, CDBTableInterfaceProxy* sender, int32_t mode)
        : _id(id), _mode(mode), _sender(sender) {}
    CDBTransNotify(const CDBTransNotify&) = default;
    CDBTransNotify& operator=(const CDBTransNotify&) = default;
    virtual ~CDBTransNotify();

    int32_t id() const { return _id; }
    void setId(int32_t id) { _id = id; }
    int32_t mode() const { return _mode; }
    void setMode(int32_t mode) { _mode = mode; }
    CDBTableInterfaceProxy* sender() const { return _sender; }
    void setSender(CDBTableInterfaceProxy* sender) { _sender = sender; }

    /// Writes the id and the access mode into the parameter.
    void fillParam(CDBTransParam& param) const;

private:
    int32_t _id = 0;
    int32_t _mode = 2;
    CDBTableInterfaceProxy* _sender = nullptr;
};

} // namespace qel
