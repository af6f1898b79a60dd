// class_a/prst_generic/CPrstObjectEvent.cpp
#include "class_a/prst_generic/CPrstObjectEvent.h"

#include <utility>

namespace qel {

// Carries an object's query spec with an event, either ready made or as packed text that
// querySpec() turns into a spec on first use. The once flag _made guards that step, so threads
// sharing an event build it once.
CPrstObjectEvent::CPrstObjectEvent(int32_t server, const std::string& type,
                                   const std::string& eventClass, int32_t instance,
                                   QuerySpecPtr querySpec, int family)
    : CAppEvent(server, type, eventClass, instance), _instanceNumber(instance), _family(family),
      _querySpec(std::move(querySpec)) {
    // Spends the flag; otherwise the first querySpec() would replace the given spec with one built
    // from no pairs.
    std::call_once(_made, [] {});
}

CPrstObjectEvent::CPrstObjectEvent(int32_t server, const std::string& type,
                                   const std::string& eventClass, int32_t instance, int queryKind,
                                   std::string queryPairs, int family)
    : CAppEvent(server, type, eventClass, instance), _instanceNumber(instance), _family(family),
      _queryKind(queryKind), _queryPairs(std::move(queryPairs)) {}

// Asking the source for its spec builds it there if needed, so the copy needs no packed text and
// spends its own flag.
CPrstObjectEvent::CPrstObjectEvent(const CPrstObjectEvent& other)
    : CAppEvent(other), _instanceNumber(other._instanceNumber), _family(other._family),
      _queryKind(other._queryKind), _querySpec(other.querySpec()) {
    std::call_once(_made, [] {});
}

CPrstObjectEvent::~CPrstObjectEvent() = default;

CPrstObjectEvent::QuerySpecPtr CPrstObjectEvent::querySpec() const {
    std::call_once(_made, [this] {
        QuerySpecPtr spec(new CQuerySpec(_queryKind));
        // Each name and value ends in a zero character. For "KKEY", zero, "a", zero, name is 4 and
        // value 6, which adds KKEY with "a" and moves on to 7, the end. A pair lacking its closing
        // zero is left out.
        for (size_t at = 0; at < _queryPairs.size();) {
            const size_t name = _queryPairs.find('\0', at);
            const size_t value = _queryPairs.find('\0', name + 1);
            if (name == std::string::npos || value == std::string::npos)
                break;
            spec.get()->add(_queryPairs.substr(at, name - at),
                            _queryPairs.substr(name + 1, value - name - 1));
            at = value + 1;
        }
        _querySpec = std::move(spec);
        // Swapping frees the text's storage, and it comes last so that a build that throws can be
        // tried again.
        std::string().swap(_queryPairs);
    });
    return _querySpec;
}

// Gives null for an event of another type. The result is a plain pointer, so the caller must keep
// the event alive while using it.
CPrstObjectEvent* CPrstObjectEvent::fromAppEvent(CGeneralPtr<CAppEvent> event) {
    return dynamic_cast<CPrstObjectEvent*>(event.get());
}

} // namespace qel
