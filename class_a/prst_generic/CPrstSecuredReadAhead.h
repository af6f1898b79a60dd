// class_a/prst_generic/CPrstSecuredReadAhead.h
#pragma once
#include <cstdint>
#include <vector>

namespace qel {

class CPrstDBProxy;
class CPrstDBSession;

/// Reads what the secured-object records of a page of objects load, one statement per table
/// and run of near keys rather than one per object: the secured-object records, their
/// memberships records, the memberships' domain links, the linked domain-id records and the
/// name records of those domains. The tables' proxies hand the rows to the objects' own loads,
/// each once, so that every object reads as it would alone; what no load took is dropped when
/// this object goes. Without the range statements in the catalogue nothing is read ahead.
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
    static const char* linkRangeStatement() { return "link2many.src.ref_range"; }

private:
    void _drop();

    CPrstDBSession* _session;
    std::vector<CPrstDBProxy*> _filled;
};

} // namespace qel
