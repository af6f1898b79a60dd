// class_b/dhcp/dhcp_base/COptionStore.cpp
#include "class_b/dhcp/dhcp_base/COptionStore.h"

#include "class_b/dhcp/dhcp_base/COptionFactory.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CParseException.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

#include <map>
#include <set>

namespace qel {

namespace {

// Every store's definition, of the store tag and type TOPENCODED, shared so that making a store
// (two a packet answered) allocates none; a store whose attributes change copies it first.
// Never destroyed, as the blank definition: stores may outlive every other static.
const std::shared_ptr<const COptionAttributes>& storeDefinition() {
    static const auto* const handle = [] {
        auto* made = new COptionAttributes(CTagPath(COptionAttributes::kStoreTag));
        made->type().type() = COptionType::TOPENCODED;
        return new std::shared_ptr<const COptionAttributes>(std::shared_ptr<void>(), made);
    }();
    return *handle;
}

} // namespace

COptionStore::COptionStore(CDHCPContext* context, const std::string& name,
                           const std::string& prefix)
    : COptionTopEncoded(context, storeDefinition()), _prefix(prefix), _name(name) {}

COptionStore::COptionStore(const COptionStore& other) : COptionTopEncoded(other) {}

COptionStore::~COptionStore() = default;

std::string COptionStore::_memberName(const COption& member) const {
    if (!member.definition().name().empty())
        return member.definition().name();
    COptionLookupPtr lookup = context()->familyProvider()->optionLookup();
    return lookup->locate(CTagPath(member.tag()), CVendorID::standard, true)->name();
}

std::string COptionStore::string() const {
    std::string text;
    for (const COptionPtr& member : static_cast<const Values&>(*this))
        text += _prefix + _memberName(*member.get()) + " = " + member->string() + "\n";
    return text;
}

void COptionStore::string(const std::string& text) { string(text, false); }

void COptionStore::string(const std::string& text, bool configuration) {
    CIDHCPFamilyProvider* provider = context()->familyProvider();
    COptionLookupPtr lookup = provider->optionLookup();
    COptionFactoryPtr factory = provider->optionFactory();
    COptionInputContext input(nullptr, this);
    input.setConfiguration(configuration);
    std::set<std::string> removed;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = COptionText::trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        std::string name = COptionText::trim(line.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : COptionText::trim(line.substr(equals + 1));
        bool removal = false;
        if (!name.empty() && name.front() == '-') {
            name = COptionText::trim(name.substr(1));
            removed.insert(name);
            removal = true;
        }
        std::string optionName = name;
        if (!_prefix.empty()) {
            // A name no longer than the prefix names no option.
            if (name.size() <= _prefix.size())
                optionName.clear();
            else
                optionName = name.substr(_prefix.size());
        }
        // An option kept without a definition names itself by its tag.
        const uint32_t opaque = COptionFactory::opaqueTopTag(optionName);
        const bool undefined =
            opaque != 0 && lookup->findShared(CTagPath(opaque), CVendorID::standard) == nullptr;
        const COptionAttributesPtr definition =
            undefined ? COptionAttributesPtr() : lookup->tagPath(optionName, CVendorID::standard);
        const CTagPath path(undefined ? opaque : definition->tag());
        if (removal || removed.count(name) != 0) {
            erase(path, 0);
            continue;
        }
        COptionPtr member =
            undefined ? factory->createOpaque(static_cast<int32_t>(opaque), CVendorID::standard,
                                              nullptr)
                      : factory->createLike(static_cast<int32_t>(definition->tag()),
                                            CVendorID::standard, definition->type().type(),
                                            nullptr);
        member->string(value, input);
        append(member, CTagPath());
    }
}

void COptionStore::fromString(const std::string& text) {
    try {
        string(text);
    } catch (qel::CException& e) {
        CMasterController* controller = context() != nullptr ? context()->controller() : nullptr;
        if (controller != nullptr)
            e.report(controller->exceptionFacade());
    }
}

std::string COptionStore::json() const {
    std::string text = "{\"protocol\": " + context()->family().text() + ", \"data\": [";
    COptionLookupPtr lookup = context()->familyProvider()->optionLookup();
    bool first = true;
    for (const COptionPtr& member : static_cast<const Values&>(*this)) {
        const COption& m = *member.get();
        if (!first)
            text += ", ";
        first = false;
        const CTagPath path = m.fullTagPath();
        // An option kept without a definition gives its own type.
        const bool undefined = lookup->findShared(path, m.definition().vendorID()) == nullptr;
        const COptionAttributesPtr definition =
            undefined ? COptionAttributesPtr() : lookup->locate(path, m.definition().vendorID(), true);
        const COptionAttributes& typed = undefined ? m.definition() : *definition.get();
        text += "{\"tagpath\": \"" + path.string() + "\", \"name\": \"" + _memberName(m) +
                "\", \"type\": \"" + typed.type().string() + "\", \"arrayed\": \"" +
                (m.definition().elementAttributes().arrayed() ? "true" : "false") +
                "\", \"vendorid\": \"" + CVendorID::standard.string() + "\", \"value\": [" +
                m.json() + "]}";
    }
    return text + "]}";
}

void COptionStore::json(const std::string& text) {
    std::string rest = text;
    std::map<std::string, std::string> top;
    if (!COptionText::nextObject(rest, top))
        return;
    const auto data = top.find("data");
    if (data == top.end())
        QEL_THROW(qel::CParseException, "COptionStore::json",
                  qel::CMessage("Cannot deserialize option store from json format."),
                  qel::CMessage("No 'data' field is defined."));
    CIDHCPFamilyProvider* provider = context()->familyProvider();
    COptionLookupPtr lookup = provider->optionLookup();
    COptionFactoryPtr factory = provider->optionFactory();
    COptionInputContext input(nullptr, this);
    std::string objects = data->second;
    std::map<std::string, std::string> members;
    while (COptionText::nextObject(objects, members)) {
        const auto member = [&members](const char* key, const char* fallback) {
            const auto it = members.find(key);
            const std::string value =
                it == members.end() ? std::string() : COptionText::unescape(it->second);
            return value.empty() ? std::string(fallback) : value;
        };
        const CTagPath path(member("tagpath", ""));
        const CVendorID vendorID(member("vendorid", "0"));
        const auto raw = members.find("value");
        const std::string value = raw == members.end() ? std::string() : raw->second;
        if (!(vendorID == CVendorID::standard))
            QEL_THROW(qel::CException, "COptionStore::json",
                      qel::CMessage("Cannot deserialize option %1 from json format.")
                          << path.string(),
                      qel::CMessage("A top level vendor id must be '0'."));
        COptionPtr option;
        if (path.depth() == 1 && lookup->findShared(path, CVendorID::standard) == nullptr &&
            member("type", "") == COptionType(COptionType::BYTE_SEQUENCE).string()) {
            option = factory->createOpaque(static_cast<int32_t>(path.back()), CVendorID::standard,
                                           nullptr);
        } else {
            const COptionAttributesPtr definition = lookup->locate(path, CVendorID::standard, true);
            option = factory->createLike(static_cast<int32_t>(definition->tag()),
                                         CVendorID::standard, definition->type().type(), nullptr);
        }
        option->json(value, input);
        append(option, CTagPath());
    }
}

COptionPtr COptionStore::clone(CDHCPContext* context) const {
    COptionFactoryPtr factory = context->familyProvider()->optionFactory();
    COptionPtr copy = factory->createStore(_name, _prefix);
    auto& list = copy->storage<COptionPtr>();
    for (const COptionPtr& member : static_cast<const Values&>(*this))
        list.push_back(member->clone(context, nullptr));
    return copy;
}

COptionPtr COptionStore::clone(CDHCPContext* context, COption*) const { return clone(context); }

} // namespace qel
