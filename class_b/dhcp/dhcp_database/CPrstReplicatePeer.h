// class_b/dhcp/dhcp_database/CPrstReplicatePeer.h
#pragma once
#include "class_a/prst_generic/CPersistentSecuredObject.h"
#include "class_a/standard/CStringMap.h"

#include <string>
#include <utility>

namespace qel {

class CPrstDHCPContext;

/// A DHCP server this server replicates its changes to, in "qel_rep_peers" (one table for
/// both families): its address, the folder name of its transaction logs, the object types it
/// takes, the console login to it, the heartbeat endpoints, a description and an enabled
/// flag. The console password is kept encrypted in its column and never appears in a text.
class CPrstReplicatePeer : public qel::CPersistentSecuredObject<CPrstReplicatePeer> {
public:
    explicit CPrstReplicatePeer(CPrstDHCPContext* context, bool persistent = true);
    CPrstReplicatePeer(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstReplicatePeer(qel::CPrstController* controller, const qel::CPrstID& id, int);
    ~CPrstReplicatePeer() override;

    static const std::string& prstClassName();
    static const std::string& objectTypeName();
    static const std::string& peersTable();
    /// What the text form shows for the password.
    static const std::string& passwordMask();

    const std::string& description() const { return _description.value(); }
    void setDescription(const std::string& text) { _description.value(text); }
    const std::string& target() const { return _target.value(); }
    void setTarget(const std::string& text) { _target.value(text); }
    const std::string& logDir() const { return _logDir.value(); }
    /// Refuses anything but one folder name of [A-Za-z0-9._-] other than "." and "..".
    void setLogDir(const std::string& text);
    const std::string& classes() const { return _classes.value(); }
    void setClasses(const std::string& text) { _classes.value(text); }
    const std::string& consoleUser() const { return _consoleUser.value(); }
    void setConsoleUser(const std::string& text) { _consoleUser.value(text); }
    /// The password in the clear; never log it.
    std::string consolePass() const;
    /// Stores the password encrypted; the mask leaves the stored one as it is.
    void setConsolePass(const std::string& text);
    const std::string& hbMonitor() const { return _hbMonitor.value(); }
    void setHbMonitor(const std::string& text) { _hbMonitor.value(text); }
    bool enabled() const { return _enabled.value(); }
    void setEnabled(bool enabled) { _enabled.value(enabled); }

    /// Whether every entry of the comma list, without its leading blanks and "!", is a type
    /// name registered with the record's session, "*" or "all".
    bool validClasses(const std::string& text) const;
    /// The password to log in to the peer with; a peer with neither user nor password is
    /// refused (there is no fall-back to a local password).
    std::string consolePassword() const;
    bool hasCredentials() const;

    /// Names the peer by its target (kind 130, key "TARGET"), as records that change it do.
    qel::CGeneralPtr<qel::CQuerySpec> querySpec() const override;
    void string(const std::string& text) override;
    std::string string() const override;
    std::string levelClassName() const override { return prstClassName(); }
    CPrstReplicatePeer* _newInstance(const qel::CPrstID& id, bool persistent) override;
    CPrstReplicatePeer* _newInstance(bool persistent) override;
    /// A stored password found in clear is encrypted at once (and written so at the next
    /// commit).
    void _postConstruction(int32_t flag) override;
    /// Refuses a changed peer whose log folder another stored peer has: the two would each
    /// send a part of the changes.
    void commit(int32_t argument, int32_t mode) override;

    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

private:
    /// The stored record's columns for the context, over the base made from BASE_ARGS; what
    /// the two constructors of a stored record share.
    template <class... BASE_ARGS>
    CPrstReplicatePeer(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base);

    void _set(const qel::CStringMap& map);
    CMasterController* _master() const;
    const qel::CPrstDBSession::ClassNames& _typeNames() const;

    CPrstDHCPContext* _dhcpContext;
    qel::CPrstAttr<std::string> _description;
    qel::CPrstAttr<std::string> _target;
    qel::CPrstAttr<std::string> _logDir;
    qel::CPrstAttr<std::string> _classes;
    qel::CPrstAttr<std::string> _consoleUser;
    qel::CPrstAttr<std::string> _consolePass;
    qel::CPrstAttr<std::string> _hbMonitor;
    qel::CPrstAttr<bool> _enabled;
};

extern template class CIPersistentObject<CPrstReplicatePeer>;
extern template class CFirstClassObject<CPrstReplicatePeer>;
extern template class CPersistentSecuredObject<CPrstReplicatePeer>;

} // namespace qel
