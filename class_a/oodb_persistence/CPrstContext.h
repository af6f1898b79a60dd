// class_a/oodb_persistence/CPrstContext.h
#pragma once

namespace qel {

class CProtocolContext;
class CPrstController;
class CPrstDBSession;

/// What a persistent object is created in: the set-up's controller and root session, the
/// protocol context that embeds this one, and whether text forms write raw numbers.
class CPrstContext {
public:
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

private:
    CPrstController* _controller = nullptr;
    CPrstDBSession* _session = nullptr;
    CProtocolContext* _owner;
    bool _flag = false;
};

} // namespace qel
