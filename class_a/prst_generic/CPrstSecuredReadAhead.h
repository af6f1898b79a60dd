// class_a/prst_generic/CPrstSecuredReadAhead.h
#pragma once
#include <cstdint>
#include <vector>

namespace qel {

class CPrstDBProxy;
class CPrstDBSession;

/// Reads what the secured-object records of a page of objects load, a statement per run of
/// near keys rather than several per object: the secured-object records; the domain links of
/// their memberships records, and which of those memberships records are stored; the types of
/// the linked domain-id records; and once per domain its name records. The secured-object
/// proxy hands its records to the objects' own loads; the memberships proxy holds, for each
/// stored memberships record, the domain list (of ids and of names) its object would write,
/// made from the same rows. Each is taken once, so that every object reads as it would alone;
/// what nobody took is dropped when this object goes. Without the range statements in the
/// catalogue nothing is read ahead.
/// One thread (the session's).
class CPrstSecuredReadAhead {
public:
    explicit CPrstSecuredReadAhead(CPrstDBSession* session) : _session(session) {}
    CPrstSecuredReadAhead(const CPrstSecuredReadAhead&) = delete;
    CPrstSecuredReadAhead& operator=(const CPrstSecuredReadAhead&) = delete;
    ~CPrstSecuredReadAhead();

    /// The rows behind the secured-object records of these keys (-1 and repeats allowed).
    void read(const std::vector<int32_t>& securedKeys);

    static const char* rangeStatement() { return "generic.pk_range"; }
    /// The tag of the domain lists read ahead, by memberships key: of ids, or of names.
    static const char* listTag(bool numbers) { return numbers ? "domain_ids" : "domain_names"; }
    /// The domain links of a range of memberships keys, and which keys of the range (at most
    /// 63) have a memberships record.
    static const char* linkRangeStatement() { return "domain_memberships.pk_range_links"; }
    /// For a range of domain-id keys (at most 63), which have a record of each known type.
    static const char* typeRangeStatement() { return "domainid.pk_range_types"; }

private:
    void _drop();

    CPrstDBSession* _session;
    std::vector<CPrstDBProxy*> _filled;
};

} // namespace qel
