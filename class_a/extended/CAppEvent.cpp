// class_a/extended/CAppEvent.cpp
#include "class_a/extended/CAppEvent.h"

#include "class_a/standard/CStringMap.h"
#include "platform/ThreadNumber.h"

namespace qel {

CAppEvent::CAppEvent(int32_t server, const std::string& type, const std::string& eventClass,
                     const std::string& instance)
    : _type(type), _class(eventClass), _instance(instance), _time(CTimeT::now()),
      _creatorThread(platform::currentThreadNumber()), _server(server) {}

CAppEvent::CAppEvent(int32_t server, const std::string& type, const std::string& eventClass,
                     int32_t instance)
    : CAppEvent(server, type, eventClass, std::to_string(instance)) {}

CAppEvent::~CAppEvent() = default;

void CAppEvent::toMap(CStringMap& map) const {
    map.set("event_type", _type);
    map.set("event_class", _class);
    map.set("event_instance", _instance);
    map.set("event_time", _time.dateUTC());
    map.setLong("event_sequence", _sequence);
    map.setLong("event_server", _server);
}

void CAppEvent::reset() {
    _type.clear();
    _class.clear();
    _instance.clear();
    _time = CTimeT(0);
    _creatorThread = 0;
}

const std::string& CAppEvent::eventAll() {
    static const std::string name("*");
    return name;
}
const std::string& CAppEvent::eventSubscription() {
    static const std::string name("subscription");
    return name;
}
const std::string& CAppEvent::eventConfig() {
    static const std::string name("config");
    return name;
}
const std::string& CAppEvent::eventBeginTrans() {
    static const std::string name("begin_trans");
    return name;
}
const std::string& CAppEvent::eventEndTrans() {
    static const std::string name("end_trans");
    return name;
}
const std::string& CAppEvent::eventPrepareTrans() {
    static const std::string name("prepare_trans");
    return name;
}
const std::string& CAppEvent::eventAbortTrans() {
    static const std::string name("abort_trans");
    return name;
}
const std::string& CAppEvent::eventAdd() {
    static const std::string name("add");
    return name;
}
const std::string& CAppEvent::eventDel() {
    static const std::string name("del");
    return name;
}
const std::string& CAppEvent::eventModify() {
    static const std::string name("modify");
    return name;
}
const std::string& CAppEvent::eventControl() {
    static const std::string name("control");
    return name;
}

} // namespace qel
