// host/frontend/CCounterSampler.cpp
#include "host/frontend/CCounterSampler.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "host/CHostSettings.h"
#include "host/frontend/CCaughtFailure.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace qel::host {

namespace {
constexpr uint32_t kDefaultSeconds = 60;
constexpr uint32_t kMostSeconds = 86400;
constexpr std::string_view kQueryPrefix = "query_counters_";

// A counter's own name: its table name without the leading "[%s].[%s].[%s].".
std::string counterName(const CDHCPMetricEnums& names, int32_t counter) {
    const std::string& name = names.nameOf(counter);
    const size_t placeholders = name.rfind("].");
    return placeholders == std::string::npos ? name : name.substr(placeholders + 2);
}

// "2027-01-02T02:47:56Z".
std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
} // namespace

CCounterSampler::CCounterSampler(CMasterController& controller)
    : _controller(controller),
      _seconds(CHostSettings::number(controller, keySampleRate(), kDefaultSeconds, 1,
                                     kMostSeconds)) {}

CCounterSampler::~CCounterSampler() {
    stop();
}

std::string CCounterSampler::queryName(int32_t family) {
    return std::string(kQueryPrefix) + std::to_string(family);
}

bool CCounterSampler::isCountersQuery(const unsigned char* bytes, uint64_t length) {
    return length >= kQueryPrefix.size() &&
           std::memcmp(bytes, kQueryPrefix.data(), kQueryPrefix.size()) == 0;
}

void CCounterSampler::add(int32_t family, const CITallyhookPtr& counters,
                          const CDHCPMeasurementSpec& spec) {
    if (counters.get() != nullptr)
        _sources.push_back(Source{family, counters, spec});
}

void CCounterSampler::start() {
    if (_sources.empty() || _thread.joinable())
        return;
    sample(false);
    _stopping = false;
    _thread = std::thread([this] { _run(); });
}

void CCounterSampler::stop() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
    for (const Source& source : _sources)
        _controller.unregisterQueryResponse(queryName(source.family));
    _sources.clear();
}

void CCounterSampler::_run() {
    std::unique_lock<std::mutex> guard(_lock);
    for (;;) {
        if (_wake.wait_for(guard, std::chrono::seconds(_seconds), [this] { return _stopping; }))
            return;
        guard.unlock();
        sample(true);
        guard.lock();
    }
}

void CCounterSampler::sample(bool log) {
    static const CDHCPMetricEnums names;
    for (const Source& source : _sources) {
        try {
            const CITallyhook::SamplePtr taken = source.counters->sample();
            const CDHCPCounterArray* totals = taken.get()->find(source.spec);
            std::string answer = "sampled=" + utcNow();
            std::string line;
            for (int32_t counter = 0; counter < CDHCPMeasurementSpec::kCounters; ++counter) {
                const int64_t value = totals != nullptr ? totals->value(counter) : 0;
                if (value == 0)
                    continue;
                const std::string item = counterName(names, counter) + "=" + std::to_string(value);
                answer += "\n" + item;
                line += (line.empty() ? "" : ", ") + item;
            }
            _controller.registerQueryResponse(queryName(source.family), answer);
            if (log)
                CControllerReport::log(&_controller, CException::Info,
                                       CMessage("Counters of DHCPv%1 context '%2': %3.")
                                           << source.family << source.spec.name()
                                           << (line.empty() ? std::string("none above zero")
                                                            : line));
        } catch (...) {
            // A family whose sample fails keeps its last answer; the others go on.
            CCaughtFailure::report(_controller);
        }
    }
}

} // namespace qel::host
