// class_b/dhcp/bindprobe/CLeaseQueryBase.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_base/CIBindprobe.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace qel {

class CDHCPContext;
class COption;
class COptionFactory;

class CMessage;

/// What both lease-query handlers share: the context, the records they read, and the two
/// filters "lq.sources.allowed" and "lq.options.allowed" of the context's family. A new
/// handler admits every host and every option until reconfigure. Calls are serialised by the
/// handler pointer's method lock, so nothing here locks.
class CLeaseQueryBase : public CIBindprobe {
public:
    CLeaseQueryBase(CDHCPContext* context, std::shared_ptr<CILeaseQueryRecords> records);
    ~CLeaseQueryBase() override;
    CLeaseQueryBase(const CLeaseQueryBase&) = delete;
    CLeaseQueryBase& operator=(const CLeaseQueryBase&) = delete;

    void reconfigure() override;
    /// The family's steps; a CException they throw is reported and the query dropped.
    int32_t handleQuery4(const CDHCPQueryContext& query, CDHCPPacket& request,
                         CDHCPPacket& reply) final;
    int32_t handleQuery6(const CDHCPQueryContext& query, CDHCPPacket& request,
                         CDHCPPacket& reply) final;

    /// Addresses separated by ",", each trimmed of blanks; the empty text admits every host.
    /// A bad entry admits no host at all until a good list is parsed.
    void parseAllowedSources(const std::string& text);
    /// Option numbers or tag paths (the last number counts) separated by ","; the empty text
    /// allows every option. A bad entry allows no option until a good list is parsed.
    void parseAllowedOptions(const std::string& text);
    bool isAllowedSource(const CIPAddress& address) const;
    bool isAllowedOption(uint32_t option) const;

protected:
    /// What a handler answers for its family; the other family's query is dropped at once.
    virtual int32_t _handle4(const CDHCPQueryContext& query, CDHCPPacket& request,
                             CDHCPPacket& reply);
    virtual int32_t _handle6(const CDHCPQueryContext& query, CDHCPPacket& request,
                             CDHCPPacket& reply);
    void _log(int32_t severity, const CMessage& message) const;
    /// Logs a refused or malformed query at most once a minute per sender, with the count of
    /// the lines held back since its last one.
    void _logRefusal(int32_t severity, const CIPAddress& sender, const CMessage& message);
    /// Logs the warning that an answer lacked stored history at most once a minute, with the
    /// count of the answers it held back since its last line.
    void _logSuboptimal();
    /// The context's option factory, the one the answer being made took.
    COptionFactory& _factory() const;
    /// A new option of the tag under the parent (top level when null).
    COptionPtr _create(uint32_t tag, COption* parent) const;
    /// Creates the option at the top level of the store and appends it there.
    COptionPtr _addTop(COptionPtr store, uint32_t tag) const;
    /// Creates the option inside the parent and appends it there.
    COptionPtr _addChild(COptionPtr parent, uint32_t tag) const;
    /// Seconds since the commit time, clamped to what 32 bits carry without meaning infinite.
    static uint32_t _elapsedSince(int64_t commitTime, int64_t now);
    static int64_t _now();
    /// Seconds of a steady clock, for the once-a-minute lines.
    virtual int64_t _steadyNow() const;

    CDHCPContext* _context;
    std::shared_ptr<CILeaseQueryRecords> _records;

private:
    /// Runs the steps (a callable returning the verdict) without wrapping them in a
    /// std::function, which would allocate for every query.
    template <class STEPS> int32_t _answer(int32_t dropped, STEPS&& steps) const;

    /// Per sender: when its last refusal was logged (steady seconds) and how many since.
    struct Refusals {
        int64_t last = 0;
        uint64_t held = 0;
    };
    std::map<CIPAddress, Refusals> _refusals;
    /// The suboptimal-answer warning: when last logged and how many answers since.
    Refusals _suboptimal;
    bool _suboptimalLogged = false;

    /// The factory of the answer being made; null between answers, when _factory fetches the
    /// context's into the holder.
    mutable COptionFactory* _answerFactory = nullptr;
    mutable COptionFactoryPtr _factoryHolder;

    std::set<uint32_t> _allowedOptions;
    std::set<CIPAddress> _allowedSources;
    bool _noSource = false; // a bad sources list denies every host
    bool _noOption = false; // a bad options list allows no option
};

} // namespace qel
