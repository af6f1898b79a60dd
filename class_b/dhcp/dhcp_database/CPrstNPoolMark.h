// class_b/dhcp/dhcp_database/CPrstNPoolMark.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstPoolMark.h"

namespace qel {

/// A mark of a network pool, in "dhcp_npool_marks" and the family digit.
class CPrstNPoolMark : public CPrstPoolMark<CPrstNPoolMark> {
public:
    // The class adds no fields, so its constructors only forward to the base.
    explicit CPrstNPoolMark(CPrstDHCPContext* context, bool persistent = true)
        : CPrstPoolMark(context, persistent) {}
    CPrstNPoolMark(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
        : CPrstPoolMark(context, id, persistent) {}
    /// The form the class prototype makes stored records with.
    CPrstNPoolMark(qel::CPrstController* controller, const qel::CPrstID& id, int)
        : CPrstPoolMark(controller, id) {}
    CPrstNPoolMark(const CPrstNPoolMark& other) : CPrstPoolMark(other) {}
    CPrstNPoolMark& operator=(const CPrstNPoolMark& other) = default;
    ~CPrstNPoolMark() override;

    static const std::string& prstClassName();
    static const std::string& marksTableBase();
    static const std::string& poolStatement();
    // This and the two method names below are static, so code templated on the mark class can read
    // them from the type without an object.
    static bool textHasModTime() { return false; }
    static const char* setMethod() { return "CPrstNPoolMark::_set"; }
    static const char* writeMethod() { return "CPrstNPoolMark::string"; }
};

// Stops files that include this header from instantiating these templates implicitly. Each line
// needs its matching definition in the .cpp file, or uses of the members fail to link.
extern template class CIPersistentObject<CPrstNPoolMark>;
extern template class CFirstClassObject<CPrstNPoolMark>;
extern template class CPersistentSecuredObject<CPrstNPoolMark>;

} // namespace qel
