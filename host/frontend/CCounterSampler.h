// host/frontend/CCounterSampler.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"
#include "class_b/dhcp/dhcp_base/CITallyhook.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// Samples the counter block of each family's context every "stats.sample_rate" seconds
/// (default 60): logs each context's counters above zero on one info line ("Counters of
/// DHCPv4 context 'NAME': packets.input=25, ..."), and answers the datagram query
/// "query_counters_4" / "query_counters_6" (from loopback senders only) with the last sample:
/// "sampled=TIME" and a "name=value" line per counter above zero.
class CCounterSampler {
public:
    /// Reads "stats.sample_rate" against its range; a bad value throws.
    explicit CCounterSampler(CMasterController& controller);
    /// Stops.
    ~CCounterSampler();
    CCounterSampler(const CCounterSampler&) = delete;
    CCounterSampler& operator=(const CCounterSampler&) = delete;

    static const char* keySampleRate() { return "stats.sample_rate"; }
    /// "query_counters_4" or "query_counters_6".
    static std::string queryName(int32_t family);
    /// Whether the datagram is one of the counters queries, which only loopback gets answered.
    static bool isCountersQuery(const unsigned char* bytes, uint64_t length);

    /// A family's counters, kept under the block's spec; before start.
    void add(int32_t family, const CITallyhookPtr& counters, const CDHCPMeasurementSpec& spec);
    /// Registers the families' answers from a first sample, then samples on a thread of its
    /// own; nothing without families.
    void start();
    /// Ends the thread and withdraws the answers.
    void stop();
    /// One sample of every family: logged and answered from now on; never throws.
    void sample(bool log);

    uint32_t seconds() const { return _seconds; }

private:
    struct Source {
        int32_t family;
        CITallyhookPtr counters;
        CDHCPMeasurementSpec spec;
    };
    void _run();

    CMasterController& _controller;
    uint32_t _seconds;
    std::vector<Source> _sources;
    std::thread _thread;
    std::mutex _lock;
    std::condition_variable _wake;
    bool _stopping = false;
};

} // namespace qel::host
