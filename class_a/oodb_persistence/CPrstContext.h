// class_a/oodb_persistence/CPrstContext.h
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
    /// Names kept for each class while names are kept; past it a class's names are read each
    /// time (a table of a record for every client would otherwise be held whole).
    static constexpr size_t kNamesKeptPerClass = 4096;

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
    /// here, up to kNamesKeptPerClass a class: for a reader that writes every record of its
    /// transaction (a full copy), not for one that changes records. A copy of the context keeps
    /// none.
    void keepNames(bool keep) { _names.cache = keep ? std::make_shared<NameCache>() : nullptr; }
    bool keepsNames() const { return _names.cache != nullptr; }
    /// Keeps the names the other context keeps, in one store that the contexts' threads share:
    /// a name is the one the first of them read.
    void shareNames(const CPrstContext& other) { _names.cache = other._names.cache; }
    /// The name kept for the class's object id, or null. A kept name stays while names are
    /// kept.
    const std::string* keptName(const std::string& className, int32_t oid) const;
    /// Kept while names are kept and the class has fewer than kNamesKeptPerClass; the name
    /// kept for the id (one kept before stays), or the one given.
    std::string keepName(const std::string& className, int32_t oid, std::string name);

private:
    struct NameCache {
        std::mutex lock;
        std::map<std::string, std::map<int32_t, std::string>, std::less<>> names;
    };
    struct Names {
        Names() = default;
        Names(const Names&) {}
        Names& operator=(const Names&) { return *this; }
        std::shared_ptr<NameCache> cache;
    };

    CPrstController* _controller = nullptr;
    CPrstDBSession* _session = nullptr;
    CProtocolContext* _owner;
    bool _flag = false;
    Names _names;
};

} // namespace qel
