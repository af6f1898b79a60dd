// class_b/dhcp/loadsplit/CLoadsplit.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_b/dhcp/dhcp_base/CILoadsplit.h"
#include "class_b/dhcp/loadsplit/CLoadsplitSet.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qel {

class CDHCPContext;

class CMessage;

/// The load balancer of one DHCP context: a client is served when its bucket belongs to the
/// pair's assignment and either to the local one or the client has waited the delayed-service
/// seconds. The host serialises the calls (one mutex per balancer); only the serve-all flag is
/// written by other threads, through the family's set.
class CLoadsplit : public CILoadsplit {
public:
    /// Joins the family's set; the context is not owned.
    CLoadsplit(CDHCPContext* context, const LoadsplitSetPtr& balancers);
    /// Leaves the set.
    ~CLoadsplit() override;
    CLoadsplit(const CLoadsplit&) = delete;
    CLoadsplit& operator=(const CLoadsplit&) = delete;

    void reconfigure() override;
    bool isServed(const CDHCPQueryContext& query, uint32_t secs) override;
    void serveAll(uint32_t unused) override;
    void serveAssigned(uint32_t unused) override;

    /// The whole client key of the query; a family other than 4 and 6 throws.
    const CHexStore& getHashData(const CDHCPQueryContext& query) const;

    void setServeAllFlag(bool serveAll) { _serveAll.store(serveAll, std::memory_order_relaxed); }
    const CHexStore& localHba() const { return _localHba; }
    const CHexStore& pairHba() const { return _pairHba; }
    uint32_t delayedService() const { return _threshold; }

private:
    enum class HbaRead { absent, refused, taken };

    void _reconfigure();
    /// Takes a value of exactly 32 octets; anything else is refused with an error and the
    /// assignment stays as it was.
    HbaRead _readHba(const std::string& key, CHexStore& hba);
    void _log(int level, const CMessage& message);

    CDHCPContext* _context;
    int32_t _family;
    CHexStore _pairHba;
    CHexStore _localHba;
    uint32_t _threshold = 0;
    std::atomic<bool> _serveAll{false};
    LoadsplitSetPtr _balancers;
};

} // namespace qel
