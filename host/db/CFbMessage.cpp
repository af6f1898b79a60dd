// host/db/CFbMessage.cpp
#include "host/db/CFbMessage.h"

#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbStatus.h"

#include <ibase.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace qel::host {

namespace {

// Room for the text of any value of a type that travels as text.
constexpr unsigned kTextLength = 64;

bool carriedAsIs(unsigned type, int scale) {
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale == 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
    case SQL_BOOLEAN:
        return true;
    default:
        return false;
    }
}

CFbMessage::Kind kindOf(unsigned type) {
    switch (type) {
    case SQL_SHORT:
        return CFbMessage::Kind::Short;
    case SQL_LONG:
        return CFbMessage::Kind::Long;
    case SQL_INT64:
        return CFbMessage::Kind::Int64;
    case SQL_VARYING:
        return CFbMessage::Kind::Varying;
    default:
        return CFbMessage::Kind::Other;
    }
}

template <class T> void store(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

template <class T> T load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T> void numberText(T value, std::string& out) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.assign(text, result.ptr);
}

template <class T> bool parseFloating(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

CFbMessage::~CFbMessage() {
    if (_metadata != nullptr && !CFbClient::stopped())
        _metadata->release();
}

void CFbMessage::layout(Firebird::IMessageMetadata* metadata, CFbStatus& status) {
    const unsigned count = metadata->getCount(status.get());
    std::vector<Column> columns(count);
    bool changed = false;
    for (unsigned i = 0; i < count; ++i) {
        Column& c = columns[i];
        c.name = metadata->getAlias(status.get(), i);
        c.declaredType = metadata->getType(status.get(), i);
        c.declaredScale = metadata->getScale(status.get(), i);
        c.subType = metadata->getSubType(status.get(), i);
        changed |= !carriedAsIs(c.declaredType, c.declaredScale);
    }
    status.check(QEL_SITE, "CFbMessage", "CFbMessage::layout",
                 CMessage("Cannot read the layout of a statement."));
    Firebird::IMessageMetadata* used = metadata;
    if (changed) {
        Firebird::IMetadataBuilder* builder = metadata->getBuilder(status.get());
        for (unsigned i = 0; i < count && !status.failed(); ++i) {
            if (carriedAsIs(columns[i].declaredType, columns[i].declaredScale))
                continue;
            builder->setType(status.get(), i, SQL_VARYING);
            builder->setLength(status.get(), i, kTextLength);
            builder->setScale(status.get(), i, 0);
            builder->setCharSet(status.get(), i, 0); // NONE: bytes as they are
        }
        used = status.failed() ? nullptr : builder->getMetadata(status.get());
        builder->release();
        status.check(QEL_SITE, "CFbMessage", "CFbMessage::layout",
                     CMessage("Cannot read the layout of a statement."));
    } else {
        metadata->addRef();
    }
    for (unsigned i = 0; i < count; ++i) {
        Column& c = columns[i];
        c.type = used->getType(status.get(), i);
        c.length = used->getLength(status.get(), i);
        c.offset = used->getOffset(status.get(), i);
        c.nullOffset = used->getNullOffset(status.get(), i);
        c.kind = kindOf(c.type);
    }
    const unsigned length = used->getMessageLength(status.get());
    if (status.failed())
        used->release();
    status.check(QEL_SITE, "CFbMessage", "CFbMessage::layout",
                 CMessage("Cannot read the layout of a statement."));
    if (_metadata != nullptr)
        _metadata->release();
    _metadata = used;
    _columns = std::move(columns);
    _buffer.assign(length, 0);
    for (unsigned i = 0; i < count; ++i)
        setNull(i);
}

int CFbMessage::find(const std::string& name) const {
    for (size_t i = 0; i < _columns.size(); ++i)
        if (_columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void CFbMessage::setNull(unsigned index) {
    store<int16_t>(_buffer.data() + _columns[index].nullOffset, -1);
}

[[gnu::hot]] bool CFbMessage::parseInteger(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // No sign but minus, no blanks, and no leading zero that could be read as octal.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9' ||
        (digits.front() == '0' && digits.size() > 1))
        return false;
    const char* end = text.data() + text.size();
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), end, value, 10);
    if (result.ec != std::errc() || result.ptr != end || value < low || value > high)
        return false;
    out = value;
    return true;
}

[[gnu::hot]] bool CFbMessage::setText(unsigned index, std::string_view text, CFbAttachment& attachment,
                         CFbTransaction& transaction) {
    const Column& c = _columns[index];
    unsigned char* at = _buffer.data() + c.offset;
    int64_t integer = 0;
    switch (c.type) {
    case SQL_SHORT:
        if (!parseInteger(text, std::numeric_limits<int16_t>::min(),
                          std::numeric_limits<int16_t>::max(), integer))
            return false;
        store(at, static_cast<int16_t>(integer));
        break;
    case SQL_LONG:
        if (!parseInteger(text, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max(), integer))
            return false;
        store(at, static_cast<int32_t>(integer));
        break;
    case SQL_INT64:
        if (!parseInteger(text, std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max(), integer))
            return false;
        store(at, integer);
        break;
    case SQL_FLOAT: {
        float value = 0;
        if (!parseFloating(text, value))
            return false;
        store(at, value);
        break;
    }
    case SQL_DOUBLE: {
        double value = 0;
        if (!parseFloating(text, value))
            return false;
        store(at, value);
        break;
    }
    case SQL_BOOLEAN: {
        unsigned char value = 0;
        if (text == "1" || equalNoCase(text, "true"))
            value = 1;
        else if (!(text == "0" || equalNoCase(text, "false")))
            return false;
        store(at, value);
        break;
    }
    case SQL_TEXT:
        if (text.size() > c.length)
            return false;
        std::memcpy(at, text.data(), text.size());
        std::memset(at + text.size(), ' ', c.length - text.size());
        break;
    case SQL_VARYING:
        if (text.size() > c.length)
            return false;
        store(at, static_cast<uint16_t>(text.size()));
        std::memcpy(at + sizeof(uint16_t), text.data(), text.size());
        break;
    case SQL_BLOB:
        store(at, attachment.writeBlob(transaction, std::string(text)));
        break;
    default:
        return false;
    }
    store<int16_t>(_buffer.data() + c.nullOffset, 0);
    return true;
}

[[gnu::noinline]] void CFbMessage::longerText(std::string& out, const char* bytes, size_t length) {
    out.assign(bytes, length);
}

std::string CFbMessage::text(unsigned index, CFbAttachment& attachment,
                             CFbTransaction& transaction) {
    std::string value;
    text(index, value, attachment, transaction);
    return value;
}

void CFbMessage::text(unsigned index, std::string& out, CFbAttachment& attachment,
                      CFbTransaction& transaction) {
    text(_columns[index], _buffer.data(), out, attachment, transaction);
}

void CFbMessage::_otherText(const Column& c, const unsigned char* at, std::string& out,
                            CFbAttachment& attachment, CFbTransaction& transaction) {
    switch (c.type) {
    case SQL_SHORT:
        return integerText(load<int16_t>(at), out);
    case SQL_LONG:
        return integerText(load<int32_t>(at), out);
    case SQL_INT64:
        return integerText(load<int64_t>(at), out);
    case SQL_FLOAT:
        return numberText(load<float>(at), out);
    case SQL_DOUBLE:
        return numberText(load<double>(at), out);
    case SQL_BOOLEAN:
        out.assign(1, load<unsigned char>(at) != 0 ? '1' : '0');
        return;
    case SQL_TEXT:
        out.assign(reinterpret_cast<const char*>(at), c.length);
        return;
    case SQL_VARYING:
        out.assign(reinterpret_cast<const char*>(at) + sizeof(uint16_t), load<uint16_t>(at));
        return;
    case SQL_BLOB:
        attachment.readBlob(transaction, load<ISC_QUAD>(at), out);
        return;
    default:
        out.clear();
    }
}

} // namespace qel::host
