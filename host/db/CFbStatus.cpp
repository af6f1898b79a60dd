// host/db/CFbStatus.cpp
#include "host/db/CFbStatus.h"

#include "class_a/oodb_persistence/CIDBFacade.h"
#include "host/db/CFbClient.h"

#include <ibase.h>
#include <iberror.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qel::host {

namespace {

// Errors whose arguments can quote a bound value: they are left out of the reason.
bool quotesValue(intptr_t code) {
    switch (code) {
    case isc_convert_error:
    case isc_idx_key_value:
    case isc_blob_convert_error:
    case isc_array_convert_error:
        return true;
    default:
        return false;
    }
}

// Failures caused by another transaction's write of the same row, which a later attempt may
// not meet. (A duplicate key may be a committed row's or the transaction's own.)
bool conflict(intptr_t code) {
    switch (code) {
    case isc_lock_conflict:
    case isc_lock_timeout:
    case isc_deadlock:
    case isc_update_conflict:
        return true;
    default:
        return false;
    }
}

// Failures of the way to a server: it is down, unreachable, or went away mid-call.
bool unreachable(intptr_t code) {
    switch (code) {
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_server_shutdown:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

// Number of vector items that the argument of this kind takes, the kind included.
size_t argumentWidth(intptr_t kind) {
    return kind == isc_arg_cstring ? 3 : 2;
}

// The vector without the clusters of value-quoting errors, and without warnings.
std::vector<intptr_t> withoutValues(const intptr_t* vector) {
    std::vector<intptr_t> out;
    bool skipping = false;
    for (const intptr_t* item = vector; *item != isc_arg_end;) {
        const intptr_t kind = item[0];
        if (kind == isc_arg_gds)
            skipping = quotesValue(item[1]);
        if (!skipping)
            out.insert(out.end(), item, item + argumentWidth(kind));
        item += argumentWidth(kind);
    }
    out.push_back(isc_arg_end);
    return out;
}

} // namespace

CFbStatus::CFbStatus()
    : _status(CFbClient::instance().master()->getStatus()), _wrapper(_status) {}

CFbStatus::~CFbStatus() {
    _status->dispose();
}

intptr_t CFbStatus::errorCode() const {
    if (!failed())
        return 0;
    const intptr_t* errors = const_cast<Firebird::CheckStatusWrapper&>(_wrapper).getErrors();
    return errors[0] == isc_arg_gds ? errors[1] : 0;
}

bool CFbStatus::saysNoFile() const {
    if (!failed())
        return false;
    const intptr_t* at = const_cast<Firebird::CheckStatusWrapper&>(_wrapper).getErrors();
    bool open = false;
    bool missing = false;
    while (*at != isc_arg_end) {
        if (at[0] == isc_arg_gds && at[1] == isc_io_open_err)
            open = true;
        else if (at[0] == isc_arg_unix && at[1] == ENOENT)
            missing = true;
        else if (at[0] == isc_arg_interpreted &&
                 std::strcmp(reinterpret_cast<const char*>(at[1]), std::strerror(ENOENT)) == 0)
            missing = true;
        // A counted string takes two slots after its kind, every other argument one.
        at += at[0] == isc_arg_cstring ? 3 : 2;
    }
    return open && missing;
}

bool CFbStatus::saysUnreachable() const {
    if (!failed())
        return false;
    const intptr_t* at = const_cast<Firebird::CheckStatusWrapper&>(_wrapper).getErrors();
    for (; *at != isc_arg_end; at += argumentWidth(*at))
        if (at[0] == isc_arg_gds && unreachable(at[1]))
            return true;
    return false;
}

std::string CFbStatus::text() const {
    if (!failed())
        return std::string();
    auto& wrapper = const_cast<Firebird::CheckStatusWrapper&>(_wrapper);
    const std::vector<intptr_t> errors = withoutValues(wrapper.getErrors());
    std::string text;
    char line[1024];
    const ISC_STATUS* cursor = errors.data();
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty())
            text += ' ';
        text += line;
    }
    if (text.empty())
        text = "The database engine failed.";
    for (const intptr_t* at = wrapper.getErrors(); *at != isc_arg_end; at += argumentWidth(*at))
        if (at[0] == isc_arg_gds && conflict(at[1])) {
            text += ' ';
            text += CIDBFacade::conflictFailure();
            break;
        }
    return text;
}

void CFbStatus::check(const CThrowSite& site, const std::string& className, const char* method,
                      const CMessage& message, const void* object) {
    if (failed())
        throwFirebird(site, className, method, message, text(), object);
}

void throwFirebird(const CThrowSite& site, const std::string& className, const char* method,
                   const CMessage& message, const std::string& reason, const void* object) {
    throwException<CException>(site, className, method, message, CMessage("%1") << reason,
                               CException::Error, object);
}

} // namespace qel::host
