// class_b/dhcp/dhcp_database/CPrstAPoolMark.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstPoolMark.h"

namespace qel {

/// A mark of a address pool, in "dhcp_apool_marks" and the family digit.
class CPrstAPoolMark : public CPrstPoolMark<CPrstAPoolMark> {
public:
    explicit CPrstAPoolMark(CPrstDHCPContext* context, bool persistent = true)
        : CPrstPoolMark(context, persistent) {}
    CPrstAPoolMark(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
        : CPrstPoolMark(context, id, persistent) {}
    /// The form the class prototype makes stored records with.
    CPrstAPoolMark(qel::CPrstController* controller, const qel::CPrstID& id, int)
        : CPrstPoolMark(controller, id) {}
    CPrstAPoolMark(const CPrstAPoolMark& other) : CPrstPoolMark(other) {}
    CPrstAPoolMark& operator=(const CPrstAPoolMark& other) = default;
    ~CPrstAPoolMark() override;

    static const std::string& prstClassName();
    static const std::string& marksTableBase();
    static const std::string& poolStatement();
    static bool textHasModTime() { return true; }
    static const char* setMethod() { return "CPrstAPoolMark::_set"; }
    static const char* writeMethod() { return "CPrstAPoolMark::string"; }
};

extern template class CIPersistentObject<CPrstAPoolMark>;
extern template class CFirstClassObject<CPrstAPoolMark>;
extern template class CPersistentSecuredObject<CPrstAPoolMark>;

} // namespace qel
