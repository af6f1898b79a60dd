// class_b/dhcp/leasecast/tests/support/FakeObjectFinder.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace leasecast::test {

/// Objects by class and id as their text forms, with an optional query kind and keys.
class FakeObjectFinder : public qel::CIReplicatedObjectFinder {
public:
    qel::CGeneralPtr<qel::CQuerySpec> find(const std::string& eventClass, int32_t oid,
                                           qel::CStringMap& object) override {
        std::lock_guard<std::mutex> guard(_lock);
        if (_vanishing.erase({eventClass, oid}) != 0)
            QEL_THROW_STATIC(qel::CException, "test::find",
                             qel::CMessage("Cannot create persistent object instance."),
                             qel::CMessage("Database inconsistency with 0 matches for <t,3>."));
        auto found = _objects.find({eventClass, oid});
        if (found == _objects.end())
            QEL_THROW_STATIC(qel::CException, "test::find",
                             qel::CMessage("Cannot dereference persistent object of type '%1'.")
                                 << eventClass,
                             qel::CMessage("No such object."));
        object.assign(found->second.text);
        return found->second.query;
    }
    void add(const std::string& eventClass, int32_t oid, const std::string& text,
             qel::CGeneralPtr<qel::CQuerySpec> query = {}) {
        std::lock_guard<std::mutex> guard(_lock);
        _objects[{eventClass, oid}] = {text, query};
    }

    /// An object deleted while it is read: the first lookup fails on what it refers to, the
    /// next finds nothing.
    void vanishing(const std::string& eventClass, int32_t oid) {
        std::lock_guard<std::mutex> guard(_lock);
        _vanishing.insert({eventClass, oid});
    }

private:
    struct Object {
        std::string text;
        qel::CGeneralPtr<qel::CQuerySpec> query;
    };
    std::mutex _lock;
    std::map<std::pair<std::string, int32_t>, Object> _objects;
    std::set<std::pair<std::string, int32_t>> _vanishing;
};

} // namespace leasecast::test
