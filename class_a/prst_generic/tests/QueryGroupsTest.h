// class_a/prst_generic/tests/QueryGroupsTest.h
#pragma once
// The fixture of the tests of the link between a family's queries and its groups.
#include "class_a/prst_generic/tests/QueryFamilies.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"

#include <cstdint>
#include <map>
#include <string>

namespace qel::test {

template <class F> class QueryGroupsTest : public QueryFirebirdTest {
protected:
    using Query = typename F::Query;
    using Group = typename F::Group;

    /// Stores a group of the name and files its object id under the name.
    int32_t group(const std::string& name) {
        return _groupIds[name] = this->template stored<Group>("name=" + name + "\n")->oid();
    }
    /// A new query of the family in the groups, not committed.
    CPrstUserClassPtr<Query> staged(const std::string& name, const std::string& groups) {
        auto made = this->template fresh<Query>();
        made->string(queryText<F>(name, groups));
        return made;
    }
    /// The list with each "#name" replaced by the object id of the group of that name.
    std::string withIds(std::string list) {
        for (const auto& [name, oid] : _groupIds)
            for (size_t at; (at = list.find("#" + name)) != std::string::npos;)
                list.replace(at, name.size() + 1, std::to_string(oid));
        return list;
    }

    std::map<std::string, int32_t> _groupIds;
};

} // namespace qel::test
