// class_b/dhcp/dhcp_base/COptionInputContext.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"

#include <cstdint>
#include <memory>
#include <vector>

class COption;

/// The context of one read (a packet, or one text or JSON form): the raw packet, the root option
/// being filled, and the stack of vendor ids under which the options now read are defined.
class COptionInputContext {
public:
    /// The stack starts with the one-element vendor id 0.
    COptionInputContext(const uint8_t* packet, COption* option);
    virtual ~COptionInputContext();

    const uint8_t* packet() const { return _packet; }
    COption* option() const { return _option; }
    std::vector<CVendorID>& vendorIDs() { return _vendorIDs; }
    /// The vendor id in force: the top of the stack (the standard id when it is empty).
    CVendorID vendorID() const;
    void pushVendorID(const CVendorID& id) { _vendorIDs.push_back(id); }
    void popVendorID() {
        if (!_vendorIDs.empty())
            _vendorIDs.pop_back();
    }
    /// Whether the text comes from configuration: only then may an expression be set.
    bool configuration() const { return _configuration; }
    void setConfiguration(bool configuration) { _configuration = configuration; }
    /// Records a child that a container skipped because it failed: the first failure of the
    /// read is kept for the caller to report, later ones are only counted.
    void skipped(const qel::CException& failure);
    /// The first skipped child's failure, or null.
    const qel::CException* firstSkipped() const { return _firstSkipped.get(); }
    uint32_t skippedCount() const { return _skipped; }

private:
    const uint8_t* _packet;
    COption* _option;
    std::vector<CVendorID> _vendorIDs;
    std::unique_ptr<qel::CException> _firstSkipped;
    uint32_t _skipped = 0;
    bool _configuration = false;
};
