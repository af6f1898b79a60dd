// class_a/oodb_persistence/CPrstContext.h
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace qel {

class CProtocolContext;
class CPrstController;
class CPrstDBSession;

/// What a persistent object is created in: the set-up's controller and root session, the
/// protocol context that embeds this one, whether text forms write raw numbers, and the names
/// of records kept while a reader asks for it.
class CPrstContext {
public:
    /// Record names by class name and object id.
    using NameCache = std::map<std::pair<std::string, int32_t>, std::string>;

    explicit CPrstContext(CProtocolContext* owner) : _owner(owner) {}
    CPrstContext(const CPrstContext&) = default;
    CPrstContext& operator=(const CPrstContext&) = default;
    virtual ~CPrstContext();

    /// Virtual so that a context shared by several threads can keep one pair per thread.
    virtual CPrstController* controller() const { return _controller; }
    virtual void setController(CPrstController* controller) { _controller = controller; }
    virtual CPrstDBSession* session() const { return _session; }
    virtual void setSession(CPrstDBSession* session) { _session = session; }
    CProtocolContext* owner() const { return _owner; }
    /// True: object ids and durations are written and read as plain numbers.
    bool flag() const { return _flag; }
    void setFlag(bool flag) { _flag = flag; }
    /// While kept, the names that the text forms look up by object id are read once and kept
    /// here: for a reader that writes every record of its transaction (a full copy), not for
    /// one that changes records. A copy of the context keeps none.
    void keepNames(bool keep) { _names.cache = keep ? std::make_unique<NameCache>() : nullptr; }
    NameCache* nameCache() const { return _names.cache.get(); }

private:
    struct Names {
        Names() = default;
        Names(const Names&) {}
        Names& operator=(const Names&) { return *this; }
        std::unique_ptr<NameCache> cache;
    };

    CPrstController* _controller = nullptr;
    CPrstDBSession* _session = nullptr;
    CProtocolContext* _owner;
    bool _flag = false;
    Names _names;
};

} // namespace qel
