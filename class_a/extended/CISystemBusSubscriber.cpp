// class_a/extended/CISystemBusSubscriber.cpp
#include "class_a/extended/CISystemBusSubscriber.h"

#include "class_a/extended/CEventQueue.h"

namespace qel {

CISystemBusSubscriber::CISystemBusSubscriber(CMasterController* controller, void* user,
                                             const std::string& topics)
    : _controller(controller), _user(user), _topics(topicSet(topics)) {}

CISystemBusSubscriber::~CISystemBusSubscriber() = default;

void CISystemBusSubscriber::onEvents(const CEventQueue& events) {
    for (const auto& event : events)
        onEvent(event);
}

bool CISystemBusSubscriber::isSubscribed(const std::string& topic) const {
    return matches(_topics, topic);
}

void CISystemBusSubscriber::addTopic(const std::string& topic) {
    _topics.insert(topic);
}

void CISystemBusSubscriber::removeTopic(const std::string& topic) {
    _topics.erase(topic);
}

CISystemBusSubscriber::Topics CISystemBusSubscriber::topicSet(const std::string& text) {
    Topics topics;
    size_t start = 0;
    while (start < text.size()) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            topics.insert(text.substr(start));
            break;
        }
        topics.insert(text.substr(start, comma - start));
        start = comma + 1;
    }
    return topics;
}

bool CISystemBusSubscriber::matches(const Topics& topics, const std::string& topic) {
    return topics.count(topic) != 0 || topics.count(CAppEvent::eventAll()) != 0;
}

} // namespace qel
