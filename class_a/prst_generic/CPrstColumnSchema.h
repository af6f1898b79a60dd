// class_a/prst_generic/CPrstColumnSchema.h
#pragma once
#include <string>

namespace qel {

/// One column of a record table beside its key: the name the record class declares it under,
/// its Firebird type, and the type tag by which the table's proxy converts it (empty: by the
/// type the database reports). A reference column names the table it refers to; it gets a
/// class column "<name>_CL" beside it and a row in QEL_FOREIGN_KEYS.
class CPrstColumnSchema {
public:
    CPrstColumnSchema(std::string name, std::string sqlType, std::string tag,
                      std::string refersTo = std::string(), int set = 0, bool links = false)
        : _name(std::move(name)), _sqlType(std::move(sqlType)), _tag(std::move(tag)),
          _refersTo(std::move(refersTo)), _set(set), _links(links) {}

    const std::string& name() const { return _name; }
    const std::string& sqlType() const { return _sqlType; }
    const std::string& tag() const { return _tag; }
    /// Base name of the table the column refers to; empty for a value column.
    const std::string& refersTo() const { return _refersTo; }
    /// The proxy argument set of the table that names the column (a table described twice by
    /// one class has a second set).
    int set() const { return _set; }
    /// The column of a link collection: its record also carries the row selection text
    /// "<name>_SC", declared as a string in the type map and kept out of the table.
    bool links() const { return _links; }

private:
    std::string _name;
    std::string _sqlType;
    std::string _tag;
    std::string _refersTo;
    int _set;
    bool _links;
};

} // namespace qel
