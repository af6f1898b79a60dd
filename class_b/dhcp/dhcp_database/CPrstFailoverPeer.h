// class_b/dhcp/dhcp_database/CPrstFailoverPeer.h
#pragma once
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CFSessionID.h"

#include <memory>
#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// The partner server of one failover session, in "qel_fail_peer" and the family digit: the
/// session number, this server's role, the partner's endpoint, the maximum client lead time,
/// the partner-down timings, the backup server's share, an enabled flag and a description.
class CPrstFailoverPeer : public qel::CPersistentSecuredObject<CPrstFailoverPeer> {
public:
    explicit CPrstFailoverPeer(CPrstDHCPContext* context, bool persistent = true);
    CPrstFailoverPeer(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstFailoverPeer(qel::CPrstController* controller, const qel::CPrstID& id, int);
    ~CPrstFailoverPeer() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& peersTableBase();
    static std::string peersTable(const CPrstDHCPContext* context);

    const std::string& description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    CFSessionID sessionID() const { return CFSessionID(_sessionID.value()); }
    void setSessionID(const CFSessionID& id) { _sessionID.value(id.number()); }
    int16_t role() const { return _role.value(); }
    void setRole(int16_t role) { _role.value(role); }
    /// The partner's endpoint read from its text.
    qel::CEndpoint target() const;
    void setTarget(const qel::CEndpoint& endpoint) { _target.value(endpoint.string()); }
    bool enabled() const { return _enabled.value(); }
    void setEnabled(bool enabled) { _enabled.value(enabled); }
    qel::CTimeT mclt() const { return _mclt.value(); }
    void setMclt(const qel::CTimeT& seconds) { _mclt.value(seconds); }
    qel::CTimeT disconnectTimeout() const { return _disconnectTimeout.value(); }
    void setDisconnectTimeout(const qel::CTimeT& seconds) { _disconnectTimeout.value(seconds); }
    uint16_t connectAttempts() const { return _connectAttempts.value(); }
    void setConnectAttempts(uint16_t count) { _connectAttempts.value(count); }
    uint16_t backupPercentage() const { return _backupPercentage.value(); }
    void setBackupPercentage(uint16_t percent) { _backupPercentage.value(percent); }
    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    /// 647 for DHCPv4, 648 otherwise.
    uint16_t defaultPort() const;
    /// The record of the session number when exactly one matches, else none.
    std::unique_ptr<CPrstFailoverPeer> findBySessionID(const CFSessionID& id);

    void string(const std::string& text) override;
    std::string string() const override;
    /// "role", "partner_down_disconnect_timeout" and "partner_down_initial_connect_attempts"
    /// map to their columns; any other name of a column of the record gives "T." and the name.
    std::string sqlColumn(const std::string& attribute) const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstFailoverPeer* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstFailoverPeer* _newInstance(bool persistent) override;

private:
    /// The columns for the context, the target column made by MAKE_TARGET for the table, over
    /// the base made from BASE_ARGS; what the public constructors share.
    template <class MAKE_TARGET, class... BASE_ARGS>
    CPrstFailoverPeer(std::in_place_t, CPrstDHCPContext* context, MAKE_TARGET makeTarget,
                      BASE_ARGS&&... base);

    void _set(const qel::CStringMap& map);

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<std::string> _description;
    qel::CPrstAttr<int32_t> _sessionID;
    qel::CPrstAttr<int16_t> _role;
    qel::CPrstAttr<std::string> _target;
    qel::CPrstAttr<bool> _enabled;
    qel::CPrstAttr<qel::CTimeT> _mclt;
    qel::CPrstAttr<qel::CTimeT> _disconnectTimeout;
    qel::CPrstAttr<uint16_t> _connectAttempts;
    qel::CPrstAttr<uint16_t> _backupPercentage;
};

extern template class CIPersistentObject<CPrstFailoverPeer>;
extern template class CFirstClassObject<CPrstFailoverPeer>;
extern template class CPersistentSecuredObject<CPrstFailoverPeer>;

} // namespace qel
