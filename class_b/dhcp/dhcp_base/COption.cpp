// class_b/dhcp/dhcp_base/COption.cpp
#include "class_b/dhcp/dhcp_base/COption.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include <algorithm>

namespace qel {

COption::COption(CDHCPContext* context, uint32_t tag, COption* parent)
    : _definition(std::make_shared<COptionAttributes>(CTagPath(tag))), _ownsDefinition(true),
      _parent(parent), _context(context) {}

COption::COption(CDHCPContext* context, std::shared_ptr<const COptionAttributes> definition)
    : _definition(std::move(definition)), _ownsDefinition(false),
      _sharedTag(_definition->tag()), _parent(nullptr), _context(context) {}

const std::shared_ptr<const COptionAttributes>& COption::blankDefinition() {
    // Never destroyed: pool entries may outlive every other static. The handle owns nothing,
    // so copying it counts nothing.
    static const COptionAttributes* const blank =
        new COptionAttributes(CTagPath(COptionAttributes::kUnknownTag));
    static const auto* const handle =
        new std::shared_ptr<const COptionAttributes>(std::shared_ptr<void>(), blank);
    return *handle;
}

// An owned definition may still change through the other option, so the copy gets its own.
COption::COption(const COption& other)
    : qel::CObject(other),
      _definition(other._ownsDefinition ? std::make_shared<COptionAttributes>(*other._definition)
                                        : other._definition),
      _ownsDefinition(other._ownsDefinition), _sharedTag(other._sharedTag),
      _parent(other._parent), _context(other._context),
      _valueType(nullptr), _values(nullptr) {}

void COption::_copyDefinition() {
    _definition = std::make_shared<COptionAttributes>(*_definition);
    _ownsDefinition = true;
}

COption::~COption() = default;

const uint8_t* COption::fullInput(const uint8_t*, uint32_t, COptionInputContext&) {
    return nullptr;
}
uint8_t* COption::fullOutput(uint8_t*, uint32_t, COptionOutputContext&) { return nullptr; }
const uint8_t* COption::valueInput(const uint8_t*, uint32_t, COptionInputContext&) {
    return nullptr;
}
uint8_t* COption::valueOutput(uint8_t*, uint32_t, COptionOutputContext&) { return nullptr; }
uint32_t COption::valueLength() const { return 0; }
uint32_t COption::valueCount() const { return 0; }
void COption::adoptChildren() {}
void* COption::_valueList(const std::type_info&) { return nullptr; }
std::string COption::name() const { return std::string(); }

COption& COption::operator=(const COption& source) {
    if (&source == this)
        return *this;
    if (source._ownsDefinition)
        attributes() = *source._definition;
    else
        shareDefinition(source._definition);
    _parent = source._parent;
    setContext(source._context);
    assignValues(source);
    return *this;
}

bool COption::isEncapsulating() const {
    const int32_t type = _definition->type().type();
    return type == COptionType::SUBENCODED || type == COptionType::FIXED_OFFSET;
}

CTagPath COption::fullTagPath() const {
    uint64_t depth = 0;
    for (const COption* o = this; o != nullptr && depth <= CTagPath::maxDepth; o = o->_parent)
        ++depth;
    if (depth <= CTagPath::maxDepth) {
        // Gathered from the end, then copied once: no reversed copy, no unused elements.
        uint32_t tags[CTagPath::maxDepth];
        const uint64_t count = depth;
        for (const COption* o = this; o != nullptr; o = o->_parent)
            tags[--depth] = o->tag();
        return CTagPath(tags, count);
    }
    // Too deep for a tag path: fails as appending one more element does.
    CTagPath reversed;
    for (const COption* o = this; o != nullptr; o = o->_parent)
        reversed.push_back(o->_definition->tag());
    CTagPath path;
    for (uint64_t i = reversed.depth(); i > 0; --i)
        path.push_back(reversed[i - 1]);
    return path;
}

bool COption::_passesFilter(const COptionOutputContext& context) const {
    return context.writes(_context, tag());
}

void COption::_storageMismatch() const {
    qel::throwException(QEL_SITE, qel::demangle(typeid(*this).name()), "COption::storage",
                        qel::CMessage("Cannot access storage for option %1.")
                            << fullTagPath().string(),
                        qel::CMessage("Option is not of the implied type."),
                        qel::CException::Error, this);
}

} // namespace qel
