// class_b/dhcp/dhcp_base/CStorageOption.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CFindHelper.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace qel {

/// A concrete option: a value list of T, converted by an IO converter, for the data type code.
/// Containers (T the option pointer) keep their members' parent links right: a member that
/// leaves the list, or outlives the container, no longer points to it.
template <class T, class IO, int32_t code>
class CStorageOption : public COption, public std::vector<T> {
public:
    using Values = std::vector<T>;
    static constexpr bool isContainer = std::is_same_v<T, COptionPtr>;
    /// Whether the converter keeps a container's payload as read (see CEncodedIO::keepsRaw).
    static constexpr bool keepsRaw = requires(IO& io) { io.clearRaw(); };

    CStorageOption(CDHCPContext* context, uint32_t tag);
    /// Shares the definition as it is (its type is the caller's concern).
    CStorageOption(CDHCPContext* context, std::shared_ptr<const COptionAttributes> definition);
    /// The COption part and the converter; no values.
    CStorageOption(const CStorageOption& other);
    CStorageOption& operator=(const CStorageOption&) = delete;
    ~CStorageOption() override;

    using COption::string;
    void string(const std::string& text) override;
    std::string string() const override;
    void setContext(CDHCPContext* context) override;
    void assignValues(const COption& other) override;
    void clearValues() override;
    void clearValuesFrom(size_t first) override;
    void reset() override;
    COptionPtr clone(CDHCPContext* context, COption* parent) const override;
    const uint8_t* fullInput(const uint8_t* data, uint32_t available,
                             COptionInputContext& context) override;
    uint8_t* fullOutput(uint8_t* out, uint32_t space, COptionOutputContext& context) override;
    const uint8_t* valueInput(const uint8_t* data, uint32_t length,
                              COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t space, COptionOutputContext& context) override;
    uint32_t valueLength() const override;
    uint32_t valueCount() const override;
    void adoptChildren() override;
    bool defined(const CTagPath& path, int32_t type, uint32_t depth) const override;
    uint32_t instanceCount(const CTagPath& path, int32_t type) const override;
    void erase(const CTagPath& path, uint32_t depth) override;
    COptionPtr append(COptionPtr option, const CTagPath& path) override;
    COptionPtr overwrite(COptionPtr option, const CTagPath& path) override;
    int32_t findInstance(const CTagPath& path, COptionPtr& result, int32_t previous,
                         int32_t type) const override;
    COptionPtr find(const CTagPath& path, int32_t type, uint32_t depth) const override;
    bool find(const CTagPath& path, COptionPtr& result, int32_t type,
              uint32_t depth) const override;
    void string(const std::string& text, COptionInputContext& context) override;
    void json(const std::string& text, COptionInputContext& context) override;
    void json(const std::string& text) override;
    std::string json() const override;

    IO& converter() { return _io; }

protected:
    void* _valueList(const std::type_info& valueType) override {
        return valueType == typeid(T) ? static_cast<Values*>(this) : nullptr;
    }
    /// Clears the parent link of every member from index `first` on that points to this
    /// container.
    void _detachMembers(size_t first = 0);
    /// Lets every value go; a member that points to this container no longer does.
    void _releaseMembers();
    /// fullOutput for an option the output context does not pass at once: out of line, so
    /// that fullOutput itself asks nothing.
    [[gnu::noinline]] uint8_t* _filteredFullOutput(uint8_t* out, uint32_t space,
                                                   COptionOutputContext& context);
    /// _passesFilter in line: whether the output context writes this option.
    bool _writes(const COptionOutputContext& context) const {
        return context.writes(this->context(), this->tag());
    }

    mutable IO _io;
};

} // namespace qel
