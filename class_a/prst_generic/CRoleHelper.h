// class_a/prst_generic/CRoleHelper.h
#pragma once
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CTableRights.h"
#include "class_a/security/CTableRightsEntry.h"

#include <list>
#include <map>
#include <string>

namespace qel {

class CPrstContext;
class CPrstDBSession;

/// What roles and user accounts share on one persistence context: table-rights texts
/// ("type:rights" items joined by "/") parsed and written, capability records made from them
/// for the role of the helper's id, and domains given by name or number translated to ids and
/// back. Domains are found by their name-id records, which hold each domain's name and id.
class CRoleHelper {
public:
    using CapabilityPtr = CPrstUserClassPtr<CPrstCapability>;
    using CapabilityMap = std::map<std::string, CapabilityPtr>;
    using CapabilityList = std::list<CapabilityPtr>;
    using DomainList = std::list<CDomainID>;

    explicit CRoleHelper(CPrstContext* context);
    CRoleHelper(const CDomainID& id, CPrstContext* context);
    CRoleHelper(const CRoleHelper& other);
    CRoleHelper& operator=(const CRoleHelper&) = delete;
    virtual ~CRoleHelper();

    const CDomainID& roleID() const { return _id; }
    void setRoleID(const CDomainID& id) { _id = id; }

    /// Adds the rights of a table-rights text to the entry; a type name that is neither "*"
    /// nor a type name of the session throws, the items before it stay added. The entry always
    /// comes out allowing "domain" to be read.
    void _tableRights(const std::string& text, CTableRightsEntry& entry) const;
    /// Items in type-name order joined by "/"; the empty entry gives the empty text.
    std::string tableRightsText(const CTableRightsEntry& entry) const;
    /// "<domain>::<table rights>" per domain in id order, joined by "//".
    std::string domainTableRightsText(const CTableRights& rights) const;

    /// Makes and commits one capability of the helper's role per item of the entry, in
    /// type-name order, and adds it to the map (a name already there keeps its pointer).
    void createCapabilities(const CTableRightsEntry& entry, CapabilityMap& made) const;
    /// Removes and commits each capability.
    void removeCapabilities(CapabilityList& capabilities) const;

    /// The domain of a name, else of an unsigned decimal number; with the context's flag set,
    /// the number alone. Throws for a text that is neither.
    CDomainID _translateFromString(const std::string& text) const;
    /// Appends the domains of a comma list (items trimmed of blanks); a failing item stops
    /// the parse with the ids before it appended.
    void parseDomains(const std::string& text, DomainList& domains) const;
    /// The domain's name; its number when no domain has the id or the context's flag is set.
    std::string domainName(const CDomainID& id) const;
    /// The names joined by ",".
    std::string domainNames(const DomainList& domains) const;

private:
    CDomainID _id;
    CPrstContext* _context;
    CPrstDBSession* _session;
    CPrstPrototypeFinder<CPrstDomainNameID> _domainFinder;
    CPrstPrototypeFinder<CPrstCapability> _capabilityFinder;
};

} // namespace qel
