// class_b/dhcp/bindprobe/CLeaseQueryBase.cpp
#include "class_b/dhcp/bindprobe/CLeaseQueryBase.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CDBAwayFailure.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/CVendorID.h"

#include <chrono>
#include <optional>
#include <vector>

namespace qel {

namespace {

// Refusals are logged once a minute per sender, for at most this many senders at a time.
constexpr int64_t kRefusalInterval = 60;
constexpr size_t kMaxRefusalSenders = 4096;

} // namespace

// The context is held as a plain pointer and is still used by the destructor's log line, so it
// must outlive this object. The records are shared.
CLeaseQueryBase::CLeaseQueryBase(CDHCPContext* context,
                                 std::shared_ptr<CILeaseQueryRecords> records)
    : _context(context), _records(std::move(records)) {
    _log(CException::Debug, CMessage("The lease-query module is running."));
}

CLeaseQueryBase::~CLeaseQueryBase() {
    _log(CException::Debug, CMessage("The lease-query module has shutdown."));
}

void CLeaseQueryBase::reconfigure() {
    CMasterController* controller = _context->controller();
    // Without a controller there is no configuration to read, and both filters stay as they were.
    if (controller == nullptr)
        return;
    const CProtocolFamily family = _context->protocolFamily();
    CMasterController::ConfigPtr config = controller->config();
    // A key that is not set reads as the empty text, which opens its filter to everything. Both
    // lists come from the one config object held here.
    parseAllowedOptions(config->getOr(
        CDHCPConfigNames::familyKey(family, CDHCPConfigNames::keyLqOptionsAllowed()), ""));
    parseAllowedSources(config->getOr(
        CDHCPConfigNames::familyKey(family, CDHCPConfigNames::keyLqSourcesAllowed()), ""));
}

// The list is built aside and takes effect only when every entry has parsed; one bad entry
// discards the good ones before it as well.
void CLeaseQueryBase::parseAllowedSources(const std::string& text) {
    std::set<CIPAddress> parsed;
    for (const std::string& item : qel_text::listItems(text)) {
        if (!CIPAddress::isValidText(item)) {
            _allowedSources.clear();
            // Clearing the set is not enough: an empty set admits every host, so this flag is what
            // turns a bad list into a refusal of all.
            _noSource = true;
            _log(CException::Error,
                 CMessage("Cannot parse lease-query source '%1'. No host may send lease-query "
                          "messages to this server until the list is corrected.")
                     << item);
            return;
        }
        parsed.insert(CIPAddress(item));
    }
    // The flag is lowered only here, after a whole list has parsed, so a good list also ends the
    // refusal a bad one began.
    _allowedSources.swap(parsed);
    _noSource = false;
    if (_allowedSources.empty()) {
        _log(CException::Info, CMessage("This server is configured to accept lease-query "
                                        "messages from any source."));
        return;
    }
    std::string list;
    for (const CIPAddress& address : _allowedSources)
        list += (list.empty() ? "" : ",") + address.string();
    _log(CException::Debug,
         CMessage("This server accepts lease-query messages from the following sources: %1.")
             << list);
}

void CLeaseQueryBase::parseAllowedOptions(const std::string& text) {
    std::set<uint32_t> parsed;
    for (const std::string& item : qel_text::listItems(text)) {
        // Numbers joined by "/", nothing else.
        bool good = !item.empty() && item.front() != '/' && item.back() != '/' &&
                    item.find("//") == std::string::npos &&
                    item.find_first_not_of("0123456789/") == std::string::npos;
        // The character test passes texts that CTagPath may still refuse; its exception, or a path
        // without numbers, makes the entry bad like any other.
        if (good) {
            try {
                const CTagPath path(item);
                good = path.size() != 0;
                // Only the last number is kept: "82/1" stores 1, so option 1 passes the filter and
                // 82 does not unless it is listed too.
                if (good)
                    parsed.insert(path.back());
            } catch (CException&) {
                good = false;
            }
        }
        if (!good) {
            _allowedOptions.clear();
            // As with the sources, the emptied set alone would allow every option; the flag makes
            // it allow none.
            _noOption = true;
            _log(CException::Error,
                 CMessage("Cannot parse lease-query option '%1'. No option is copied into "
                          "lease-query replies until the list is corrected.")
                     << item);
            return;
        }
    }
    _allowedOptions.swap(parsed);
    _noOption = false;
    if (_allowedOptions.empty()) {
        _log(CException::Debug, CMessage("This server is configured to allow any option in "
                                         "response to a lease-query."));
        return;
    }
    // Lists the stored numbers, so an entry written as a path shows up by its last number and
    // duplicates show once.
    std::string list;
    for (uint32_t option : _allowedOptions)
        list += (list.empty() ? "" : ",") + CTagPath(option).string();
    _log(CException::Debug, CMessage("This server is configured to only allow the following "
                                     "options in response to a lease-query: %1.")
                                << list);
}

bool CLeaseQueryBase::isAllowedSource(const CIPAddress& address) const {
    // Asked before the set, since a bad list leaves the set empty and empty otherwise means no
    // restriction.
    if (_noSource)
        return false;
    return _allowedSources.empty() || _allowedSources.count(address) != 0;
}

bool CLeaseQueryBase::isAllowedOption(uint32_t option) const {
    if (_noOption)
        return false;
    return _allowedOptions.empty() || _allowedOptions.count(option) != 0;
}

void CLeaseQueryBase::_log(int32_t severity, const CMessage& message) const {
    CControllerReport::log(_context->controller(), severity, message);
}

// The window runs from a sender's last logged line, not its last query. Refused at seconds 100,
// 110, 130 and 165, a sender gets a line at 100, has two held back, and at 165 gets a line telling
// of 2 more.
void CLeaseQueryBase::_logRefusal(int32_t severity, const CIPAddress& sender,
                                  const CMessage& message) {
    const int64_t now = _steadyNow();
    auto found = _refusals.find(sender);
    if (found == _refusals.end()) {
        // A flood from many senders: those not heard within the minute are forgotten first.
        if (_refusals.size() >= kMaxRefusalSenders)
            for (auto it = _refusals.begin(); it != _refusals.end();)
                it = now - it->second.last >= kRefusalInterval ? _refusals.erase(it) : ++it;
        // With the table still full after the sweep, a new sender's refusal is neither logged nor
        // counted, which bounds the memory that many sender addresses can take. A sender the sweep
        // removed loses its held count and starts afresh.
        if (_refusals.size() >= kMaxRefusalSenders)
            return;
        _refusals[sender].last = now;
        _log(severity, message);
        return;
    }
    Refusals& entry = found->second;
    if (now - entry.last < kRefusalInterval) {
        ++entry.held;
        return;
    }
    // Read before the entry is reset, as the reset starts the new window with a count of zero.
    const uint64_t held = entry.held;
    entry = Refusals{now, 0};
    if (held == 0) {
        _log(severity, message);
        return;
    }
    CMessage line = message;
    _log(severity, CMessage("%1 (%2 more from this host since the last such line.)")
                       << line.text() << std::to_string(held));
}

void CLeaseQueryBase::_logSuboptimal() {
    const int64_t now = _steadyNow();
    // The flag is needed because the last time starts at 0: a steady clock that reads 30 at the
    // first warning would otherwise seem to be inside the window and hold it back.
    if (_suboptimalLogged && now - _suboptimal.last < kRefusalInterval) {
        ++_suboptimal.held;
        return;
    }
    const uint64_t held = _suboptimal.held;
    _suboptimal = Refusals{now, 0};
    _suboptimalLogged = true;
    const std::string line = "The server's response to this lease-query is suboptimal. "
                             "Consider storing 'request/ack' packets.";
    if (held == 0) {
        _log(CException::Warning, CMessage(line));
        return;
    }
    _log(CException::Warning,
         CMessage("%1 (%2 more suppressed.)") << line << std::to_string(held));
}

// Returns the verdict of the steps, or the given drop verdict when they throw a CException; other
// exceptions pass through. Nothing already written to the reply is undone here.
template <class STEPS>
int32_t CLeaseQueryBase::_answer(int32_t dropped, STEPS&& steps) const {
    // The options of an answer are made by one factory, fetched once, under one scope of its
    // catalogue (the caller's, when it took one). Definitions changed in the catalogue
    // meanwhile are still seen by the options made after.
    const COptionFactoryPtr factory = _context->familyProvider()->optionFactory();
    std::optional<COptionFactory::CatalogueScope> scope;
    if (!factory.get()->inScope())
        scope.emplace(*factory.get());
    // Lets _factory hand out this factory while the steps run. Locals end in reverse order, so the
    // pointer is nulled first, then the scope closes, then the factory is let go, on a throw too.
    _answerFactory = factory.get();
    struct Reset {
        COptionFactory*& factory;
        ~Reset() { factory = nullptr; }
    } reset{_answerFactory};
    try {
        return steps();
    } catch (CException& e) {
        // A look-up that failed because the database is away is dropped, as RFC 4388 and
        // RFC 5007 leave a server that cannot look up: the database's warning said it once.
        if (e.text().find(CDBAwayFailure::text()) == std::string::npos)
            CControllerReport::report(_context->controller(), e);
        return dropped;
    }
}

int32_t CLeaseQueryBase::handleQuery4(const CDHCPQueryContext& query, CDHCPPacket& request,
                                      CDHCPPacket& reply) {
    // The steps run before _answer returns, so capturing the arguments by reference is sound. The
    // drop verdict is the family's own: kDrop here, kDrop6 for DHCPv6.
    return _answer(kDrop, [&] { return _handle4(query, request, reply); });
}

int32_t CLeaseQueryBase::handleQuery6(const CDHCPQueryContext& query, CDHCPPacket& request,
                                      CDHCPPacket& reply) {
    return _answer(kDrop6, [&] { return _handle6(query, request, reply); });
}

COptionFactory& CLeaseQueryBase::_factory() const {
    if (_answerFactory != nullptr)
        return *_answerFactory;
    // Outside an answer each call fetches anew and replaces the holder, so a reference got this
    // way should not be kept past the next call.
    _factoryHolder = _context->familyProvider()->optionFactory();
    return *_factoryHolder.get();
}

int32_t CLeaseQueryBase::_handle4(const CDHCPQueryContext&, CDHCPPacket&, CDHCPPacket&) {
    return kDrop;
}

int32_t CLeaseQueryBase::_handle6(const CDHCPQueryContext&, CDHCPPacket&, CDHCPPacket&) {
    return kDrop;
}

// Creates without appending; _addTop and _addChild append as a second step, and a direct caller
// has to place the option itself.
COptionPtr CLeaseQueryBase::_create(uint32_t tag, COption* parent) const {
    return _factory().createByTag(static_cast<int32_t>(tag), CVendorID(0), parent, true);
}

// The option is created without a parent even though it goes into the store. The pointer returned
// is the one appended, so the caller can fill the option afterwards.
COptionPtr CLeaseQueryBase::_addTop(COptionPtr store, uint32_t tag) const {
    COptionPtr option = _create(tag, nullptr);
    store->append(option, CTagPath());
    return option;
}

COptionPtr CLeaseQueryBase::_addChild(COptionPtr parent, uint32_t tag) const {
    COptionPtr option = _create(tag, parent.get());
    parent->append(option, CTagPath());
    return option;
}

uint32_t CLeaseQueryBase::_elapsedSince(int64_t commitTime, int64_t now) {
    // A commit time at or after now, as when the clock was set back, counts as just committed; the
    // subtraction below is therefore always positive.
    if (commitTime >= now)
        return 0;
    const int64_t elapsed = now - commitTime;
    // 0xFFFFFFFF would read as infinite, so from there on the result stays at 0xFFFFFFFE. A commit
    // at 1000 asked about at 1600 gives 600.
    return elapsed >= 0xFFFFFFFFll ? 0xFFFFFFFEu : static_cast<uint32_t>(elapsed);
}

// Changes of the wall clock do not move this one, so they neither stretch nor cut the logging
// windows. Its values only make sense as differences from each other.
int64_t CLeaseQueryBase::_steadyNow() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wall-clock seconds since 1970, the scale of a binding's commitTime; not to be mixed with
// _steadyNow, whose zero point is another.
int64_t CLeaseQueryBase::_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace qel
