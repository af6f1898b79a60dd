// class_b/dhcp/dhcp_database/CReplicatePeerInfo.h
#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace qel {

class CStringMap;

/// One replication peer as the plug-ins use it: where its records go, how its console is
/// reached, the heartbeat endpoints it names, and which object classes it takes. Copied by
/// value.
class CReplicatePeerInfo {
public:
    using ClassSet = std::set<std::string>;

    /// Empty texts, disabled, no object id, index unknown.
    CReplicatePeerInfo() = default;
    /// From the peer's text form: "target", "logdir" (the target when empty, made a safe
    /// folder name either way), "console_user", "console_pass", "hb_monitor", "enabled"
    /// (default true), "oid" (default -1) and "classes", a comma list whose items starting
    /// with "!" are excluded classes.
    explicit CReplicatePeerInfo(const qel::CStringMap& text);

    /// False without included classes or when the class is excluded; true for "*" or "all".
    bool takesClass(const std::string& className) const;

    /// One path component of [A-Za-z0-9._-], neither "." nor "..".
    static bool isSafeFolderName(const std::string& name);
    /// The name with every other character replaced by "_"; "", "." and ".." become "_",
    /// "__" and "___".
    static std::string safeFolderName(const std::string& name);
    /// The folder a peer's logs go to: its log folder, or its target when that is empty, as a
    /// safe folder name.
    static std::string logFolder(const std::string& target, const std::string& logdir);

    bool enabled() const { return _enabled; }
    int32_t serverIndex() const { return _serverIndex; }
    void setServerIndex(int32_t index) { _serverIndex = index; }
    int32_t oid() const { return _oid; }
    const std::string& target() const { return _target; }
    const std::string& logdir() const { return _logdir; }
    const std::string& consoleUser() const { return _consoleUser; }
    /// Never log it.
    const std::string& consolePass() const { return _consolePass; }
    /// Comma list of heartbeat endpoints.
    const std::string& hbMonitor() const { return _hbMonitor; }
    const ClassSet& includedClasses() const { return _included; }
    const ClassSet& excludedClasses() const { return _excluded; }

private:
    std::string _target;
    std::string _logdir;
    std::string _consoleUser;
    std::string _consolePass;
    std::string _hbMonitor;
    bool _enabled = false;
    int32_t _oid = -1;
    int32_t _serverIndex = -1;
    ClassSet _included;
    ClassSet _excluded;
};

} // namespace qel
