// class_a/prst_generic/CPrstResourceTranslator.h
#pragma once
#include "class_a/security/CDomainID.h"

#include <string>

namespace qel {

class CPrstContext;
class CPrstDBSession;

/// Turns stored-query argument values given by name into the numbers the records hold: comma
/// lists of domain, domain-group or account names into their ids, and a rights text into its
/// bits. Items without a record pass through unchanged. A temporary on the thread that owns
/// its context's session.
class CPrstResourceTranslator {
public:
    explicit CPrstResourceTranslator(CPrstContext* context);
    virtual ~CPrstResourceTranslator();

    std::string domainIDs(const std::string& text) const;
    std::string domainGroupIDs(const std::string& text) const;
    /// Device accounts of the context's protocol family first, then user accounts.
    std::string accessIDs(const std::string& text) const;
    /// The bits of an access-rights text in unsigned decimal.
    std::string rightsValue(const std::string& text) const;
    /// The domain's name; the id in decimal when no domain has it.
    std::string domainName(const CDomainID& id) const;

private:
    /// Each comma item (untrimmed) as the number lookup finds for it, else as written.
    template <class LOOKUP> static std::string _translate(const std::string& text, LOOKUP lookup);

    CPrstContext* _context;
    CPrstDBSession* _session;
};

} // namespace qel
