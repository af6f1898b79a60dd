// class_a/extended/CAppEvent.h
#pragma once
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <string>

namespace qel {

class CStringMap;

/// An event of the system bus: what happened (type) to what (class, instance), when, on which
/// server. Shared between threads in a CGeneralPtr<CAppEvent> and not changed once published.
class CAppEvent {
public:
    /// The time is now; the creator thread is the calling thread's number.
    CAppEvent(int32_t server, const std::string& type, const std::string& eventClass,
              const std::string& instance);
    /// The instance is the number in decimal.
    CAppEvent(int32_t server, const std::string& type, const std::string& eventClass,
              int32_t instance);
    /// Copies every field, the time and the creator thread included.
    CAppEvent(const CAppEvent& other) = default;
    CAppEvent& operator=(const CAppEvent& other) = default;
    virtual ~CAppEvent();

    /// Sets "event_type", "event_class", "event_instance", "event_time" (dateUTC),
    /// "event_sequence" and "event_server", replacing what the map held under them. Subclasses
    /// call it first, then add their own keys.
    virtual void toMap(CStringMap& map) const;

    /// Empties type, class and instance and sets the time and the creator thread to 0.
    void reset();

    int32_t server() const { return _server; }
    const std::string& type() const { return _type; }
    const std::string& eventClass() const { return _class; }
    const std::string& instance() const { return _instance; }
    const CTimeT& time() const { return _time; }
    /// When the change it tells of was made, if not now; only before the event is published.
    void setTime(const CTimeT& time) { _time = time; }
    int32_t sequence() const { return _sequence; }
    uint32_t creatorThread() const { return _creatorThread; }

    // The standard event names; "*" stands for every topic.
    static const std::string& eventAll();
    static const std::string& eventSubscription();
    static const std::string& eventConfig();
    static const std::string& eventBeginTrans();
    static const std::string& eventEndTrans();
    static const std::string& eventPrepareTrans();
    static const std::string& eventAbortTrans();
    static const std::string& eventAdd();
    static const std::string& eventDel();
    static const std::string& eventModify();
    static const std::string& eventControl();

private:
    std::string _type;
    std::string _class;
    std::string _instance;
    CTimeT _time;
    int32_t _sequence = 0;
    uint32_t _creatorThread = 0;
    int32_t _server = 0;
};

} // namespace qel
