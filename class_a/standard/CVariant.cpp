// class_a/standard/CVariant.cpp
#include "class_a/standard/CVariant.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CVariantConversion.h"
#include "class_a/standard/qel_text.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace qel {

namespace {

using T = CVariantType;

// The word for a kind of value in the messages of refused operations.
const char* kindWord(const CVariantType& type) {
    // The switch covers the eight kinds that can hold a value. Anything else, the unknown type
    // included, falls to the neutral word, so a message can be built even for an operand that was
    // never set.
    switch (type.value()) {
    case T::IPADDRESS:
        return "ip address";
    case T::BOOLEAN:
        return "boolean";
    case T::TIME:
        return "time";
    case T::STRING:
        return "string";
    case T::HEXSTORE:
        return "byte sequence";
    case T::INTEGER:
        return "integer";
    case T::ENDPOINT:
        return "endpoint";
    case T::UINTEGER:
        return "unsigned integer";
    default:
        return "variant";
    }
}

// Fills the placeholders in the order the arguments are streamed, so operation, symbol and kind
// must keep this sequence. Adding to a boolean gives "Cannot perform 'addition' (+) on boolean
// values."
CMessage operationMessage(const char* operation, const char* symbol, const CVariantType& type) {
    return CMessage("Cannot perform '%1' (%2) on %3 values.")
           << operation << symbol << kindWord(type);
}

// Two's complement arithmetic that wraps around instead of overflowing.
int64_t wrap(uint64_t value) {
    // The cast keeps the 64 bits as they are: 2^64 - 1 becomes -1 and 2^63 becomes INT64_MIN.
    return static_cast<int64_t>(value);
}
uint64_t bits(int64_t value) {
    // The counterpart of wrap: -1 becomes 2^64 - 1. Sums, differences and products are formed on
    // these patterns because unsigned arithmetic is defined modulo 2^64, while signed overflow is
    // undefined behaviour.
    return static_cast<uint64_t>(value);
}

} // namespace

CVariant::CVariant() = default;

CVariant::CVariant(CVariantType type) : _type(type) {}

// The type is set before the text is read, because _assignText looks at it: type 0 leads to
// guessing, any other to a strict read that throws if the text does not fit. A string bypasses
// this, so its blanks, apostrophes and quotes survive.
CVariant::CVariant(CVariantType type, std::string text) : _type(type) {
    if (_type.value() == T::STRING)
        _string = std::move(text);
    else
        _assignText(std::move(text));
}

CVariant::CVariant(const CHexStore& value) : _type(T::HEXSTORE), _hexstore(value) {}

CVariant::CVariant(int64_t value) : _type(T::INTEGER), _integer(value) {}

CVariant::CVariant(uint64_t value) : _type(T::UINTEGER), _uinteger(value) {}

// Recording the family as subtype lets convertTo and ipaddress see from the codes alone whether an
// address has to be mapped.
CVariant::CVariant(const CIPAddress& value)
    : _type(T::IPADDRESS), _subtype(CVariantSubType::type(value.family())), _ipaddress(value) {}

CVariant::CVariant(const CEndpoint& value)
    : _type(T::ENDPOINT), _subtype(CVariantSubType::type(value.ip_address().family())),
      _endpoint(value) {}

CVariant::CVariant(bool value) : _type(T::BOOLEAN), _boolean(value) {}

CVariant::CVariant(const CTimeT& value) : _type(T::TIME), _time(value) {}

CVariant::CVariant(const CVariant& other) = default;

CVariant::~CVariant() = default;

CVariant& CVariant::operator=(const CVariant& other) = default;

CVariant& CVariant::operator=(const CIPAddress& value) {
    // Worked out before any member changes, so a failure here would leave the variant as it was.
    const CVariantSubType subtype = CVariantSubType::type(value.family());
    _ipaddress = value;
    _type = T::IPADDRESS;
    _subtype = subtype;
    return *this;
}

CVariant& CVariant::operator=(const CEndpoint& value) {
    // The value goes in before the type, here and in the other typed assignments. If the copy
    // throws, the type still names the member that holds the old value.
    _endpoint = value;
    _type = T::ENDPOINT;
    // A constructed endpoint carries a family code here and an assigned one carries 0. Comparing
    // the two still works, because converting an endpoint to an endpoint changes nothing, whatever
    // the subtypes.
    _subtype = 0;
    return *this;
}

CVariant& CVariant::operator=(const CHexStore& value) {
    _hexstore = value;
    _type = T::HEXSTORE;
    _subtype = 0;
    return *this;
}

CVariant& CVariant::operator=(bool value) {
    _boolean = value;
    _type = T::BOOLEAN;
    _subtype = 0;
    return *this;
}

CVariant& CVariant::operator=(const CTimeT& value) {
    _time = value;
    _type = T::TIME;
    _subtype = 0;
    return *this;
}

CVariant& CVariant::operator=(int64_t value) {
    _integer = value;
    _type = T::INTEGER;
    _subtype = 0;
    return *this;
}

CVariant& CVariant::operator=(uint64_t value) {
    _uinteger = value;
    _type = T::UINTEGER;
    _subtype = 0;
    return *this;
}

CVariant& CVariant::operator=(std::string text) {
    // The current type survives this assignment or the text is refused: a boolean variant accepts
    // "true" but throws on "12". To let a new text choose its own type, call clear first.
    _assignText(std::move(text));
    return *this;
}

CVariant& CVariant::operator=(const char* text) {
    // Building a std::string from a null pointer is undefined, so null is read as empty text. That
    // gives an empty string under the string type and throws under the unknown type, where nothing
    // can be deduced from it.
    _assignText(text != nullptr ? text : "");
    return *this;
}

void CVariant::clear() {
    // Back to the unknown type, so the next text assigned is guessed again instead of being held
    // to the former type. The scratch member _rawTime is left out because raw_data rewrites it
    // before each use.
    _type = T::UNKNOWN;
    _subtype = 0;
    _hexstore.clear();
    _ipaddress.reset(CIPAddress::UNKNOWN);
    _endpoint.set_family(255);
    _string.clear();
    _integer = 0;
    _uinteger = 0;
    _boolean = false;
    _time = CTimeT(0);
}

// Each step removes one run at one end, once and in this order, so a character that a later
// step uncovers stays.
void CVariant::_assignText(std::string text) {
    // For example, 'abc' with a blank on both sides loses the blanks, then the apostrophes, and
    // ends as abc. With a blank just inside the opening apostrophe, that blank stays, since the
    // step for blanks has already run.
    qel_text::trimLeft(text, ' ');
    qel_text::trimLeft(text, '\t');
    qel_text::trimLeft(text, '\'');
    qel_text::trimRight(text, ' ');
    qel_text::trimRight(text, '\t');
    qel_text::trimRight(text, '\'');
    // A successful guess also fixes the type, so a later text is read strictly under it.
    if (_type.value() == T::UNKNOWN)
        CVariantConversion::_guess(std::move(text), *this);
    else
        CVariantConversion::_require(_type, std::move(text), *this);
}

void CVariant::setType(unsigned char type) {
    // The caller must make sure that the member belonging to the new code holds something
    // meaningful. Switching an integer 5 to the string type exposes whatever _string held before,
    // not "5".
    _type = type;
}

void CVariant::setSubtype(unsigned char subtype) {
    // Changes the label alone: an address keeps its family and its bytes even if the new subtype
    // names another family.
    _subtype = subtype;
}

void CVariant::convertTo(CVariantType type, CVariantSubType subtype, const char* hint) {
    // Both codes must match to skip the work; an address of the right type but another subtype
    // still goes on to be mapped. On this early return the hint has no effect.
    if (_type.value() == type.value() && _subtype == subtype)
        return;
    // Changes this object, which is why the typed reads below call it on a copy.
    CVariantConversion::convert(*this, type, subtype, hint);
}

// ---------------------------------------------------------------------------------------------
// Typed reads: the variant itself never changes.

CHexStore CVariant::hexstore() const {
    // The shared pattern of the typed reads: return the member if the type matches, otherwise
    // convert a copy and take the member from there. A pair without a conversion throws, such as
    // an endpoint read as a byte sequence.
    if (_type.value() == T::HEXSTORE)
        return _hexstore;
    CVariant copy(*this);
    copy.convertTo(T::HEXSTORE, 0);
    return copy._hexstore;
}

CEndpoint CVariant::endpoint() const {
    // Besides an endpoint itself, only a string or an address can be read this way; an address
    // comes back with port 0.
    if (_type.value() == T::ENDPOINT)
        return _endpoint;
    CVariant copy(*this);
    copy.convertTo(T::ENDPOINT, 0);
    return copy._endpoint;
}

int64_t CVariant::integer() const {
    // An unsigned value above INT64_MAX comes back negative, so 2^64 - 1 reads as -1. Addresses
    // and byte sequences that are too large throw instead.
    if (_type.value() == T::INTEGER)
        return _integer;
    CVariant copy(*this);
    copy.convertTo(T::INTEGER, 0);
    return copy._integer;
}

uint64_t CVariant::uinteger() const {
    // Negative integers and times keep their bit pattern, so -1 reads as 2^64 - 1.
    if (_type.value() == T::UINTEGER)
        return _uinteger;
    CVariant copy(*this);
    copy.convertTo(T::UINTEGER, 0);
    return copy._uinteger;
}

bool CVariant::boolean() const {
    // The rule depends on the kind: an integer is true only above zero, an unsigned value or a
    // time when it is not zero, and a string unless it is empty or "false", so the string "0" is
    // true.
    if (_type.value() == T::BOOLEAN)
        return _boolean;
    CVariant copy(*this);
    copy.convertTo(T::BOOLEAN, 0);
    return copy._boolean;
}

CTimeT CVariant::time() const {
    // A text that is no date yields time 0 without an error, whereas a byte sequence that is not
    // eight bytes long throws.
    if (_type.value() == T::TIME)
        return _time;
    CVariant copy(*this);
    copy.convertTo(T::TIME, 0);
    return copy._time;
}

std::string CVariant::string(const char* hint) const {
    // Every kind has a conversion to string, the unknown one giving an empty text, so this can be
    // used to fill error messages. The hint matters for byte sequences alone.
    if (_type.value() == T::STRING)
        return _string;
    CVariant copy(*this);
    copy.convertTo(T::STRING, 0, hint);
    return copy._string;
}

CIPAddress CVariant::ipaddress(CVariantSubType target, bool asStored) const {
    if (_type.value() == T::IPADDRESS) {
        // mapTo works on the object it is called on, so a copy is mapped and the stored address
        // stays in its own family.
        CIPAddress address(_ipaddress);
        if (!asStored && _subtype != target)
            address.mapTo(CVariantSubType::addressType(target.value()));
        return address;
    }
    if (target.value() != CVariantSubType::IPV4 && target.value() != CVariantSubType::IPV6)
        QEL_THROW(CException, "CVariant::ipaddress",
                  CMessage("Cannot convert variant '%1' (type '%2') to an ip address.")
                      << string() << _type.string(),
                  CMessage("No explicit target address family specified."));
    CVariant copy(*this);
    copy.convertTo(T::IPADDRESS, target);
    // The copy is an address by now, so this call takes the first branch and ends the recursion.
    // Passing true hands out the conversion's result without a second mapping.
    return copy.ipaddress(target, true);
}

// ---------------------------------------------------------------------------------------------
// Raw value

const unsigned char* CVariant::raw_data() const {
    // The pointers lead into this object's own members. They hold only while the variant lives and
    // its value is not changed, and raw_len gives the number of bytes that may be read.
    switch (_type.value()) {
    case T::IPADDRESS:
        return _ipaddress.raw_addr();
    case T::BOOLEAN:
        return reinterpret_cast<const unsigned char*>(&_boolean);
    case T::TIME:
        // The seconds are copied into a member because a pointer to a local value would dangle
        // after the return.
        _rawTime = _time.value();
        return reinterpret_cast<const unsigned char*>(&_rawTime);
    case T::STRING:
        return reinterpret_cast<const unsigned char*>(_string.data());
    case T::HEXSTORE:
        return _hexstore.data();
    case T::INTEGER:
        return reinterpret_cast<const unsigned char*>(&_integer);
    case T::ENDPOINT:
        return static_cast<const unsigned char*>(_endpoint.raw_addr());
    case T::UINTEGER:
        return reinterpret_cast<const unsigned char*>(&_uinteger);
    default:
        QEL_THROW(CException, "CVariant::raw_data", CMessage("Cannot retrieve variant raw data."),
                  CMessage("Unknown variant type '%1'.") << _type.string());
    }
}

size_t CVariant::raw_len() const {
    // Must stay in step with raw_data: each kind listed there needs the length of exactly the
    // bytes handed out here, and the unknown type throws in both.
    switch (_type.value()) {
    case T::IPADDRESS:
        return _ipaddress.addr_len();
    case T::BOOLEAN:
        return 1;
    case T::TIME:
    case T::INTEGER:
    case T::UINTEGER:
        return 8;
    case T::STRING:
        return _string.size();
    case T::HEXSTORE:
        return _hexstore.size();
    case T::ENDPOINT:
        // The length is that of the socket address structure with its port, not of the bare
        // address. Any family other than AF_INET gets the IPv6 size.
        return _endpoint.protocol_family() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    default:
        QEL_THROW(CException, "CVariant::raw_len", CMessage("Cannot retrieve variant raw length."),
                  CMessage("Unknown variant type '%1'.") << _type.string());
    }
}

// ---------------------------------------------------------------------------------------------
// Operators

void CVariant::_align(CVariant& right) const {
    // The left side decides how both are read, so swapping operands can change a result. The
    // string "10" is less than the integer 9, because the texts "10" and "9" are compared, yet the
    // integer 10 is not less than the string "9".
    right.convertTo(_type, _subtype);
}

void CVariant::_reject(const char* method, const char* operation, const char* symbol) const {
    // A binary operator gets here with an unknown left side only if the right is unknown too. Any
    // other right operand has already failed in _align, since no known kind converts to unknown.
    if (_type.value() == T::UNKNOWN)
        QEL_THROW(CException, method, operationMessage(operation, symbol, _type),
                  CMessage("Left variant operand has unknown type."));
    QEL_THROW(CException, method, operationMessage(operation, symbol, _type),
              CMessage("Illegal operation."));
}

void CVariant::_reject(const char* method, const char* operation, const char* symbol) {
    // This overload is the one chosen inside the non-const operators ~ and unary minus; it must
    // give the same messages as the const one.
    if (_type.value() == T::UNKNOWN)
        QEL_THROW(CException, method, operationMessage(operation, symbol, _type),
                  CMessage("Left variant operand has unknown type."));
    QEL_THROW(CException, method, operationMessage(operation, symbol, _type),
              CMessage("Illegal operation."));
}

bool CVariant::operator==(CVariant right) const {
    // An unknown operand on either side is equal only to another unknown one.
    if (_type.value() == T::UNKNOWN || right._type.value() == T::UNKNOWN)
        return _type.value() == right._type.value();
    // A pair without a conversion throws here instead of comparing as unequal, for example an
    // endpoint on the left and a boolean on the right.
    _align(right);
    switch (_type.value()) {
    case T::IPADDRESS:
        return _ipaddress == right._ipaddress;
    case T::BOOLEAN:
        return _boolean == right._boolean;
    case T::TIME:
        return _time == right._time;
    case T::STRING:
        return _string == right._string;
    case T::HEXSTORE:
        return _hexstore == right._hexstore;
    case T::INTEGER:
        return _integer == right._integer;
    case T::ENDPOINT:
        return _endpoint == right._endpoint;
    // Unknown was handled above and seven kinds have their own case, so this is the unsigned
    // integer.
    default:
        return _uinteger == right._uinteger;
    }
}

bool CVariant::operator<(CVariant right) const {
    _align(right);
    switch (_type.value()) {
    case T::IPADDRESS:
        return _ipaddress < right._ipaddress;
    case T::TIME:
        return _time < right._time;
    case T::STRING:
        // Byte-wise as unsigned values; a proper prefix comes first.
        return _string.compare(right._string) < 0;
    case T::INTEGER:
        return _integer < right._integer;
    case T::UINTEGER:
        return _uinteger < right._uinteger;
    // Booleans, byte sequences and endpoints have no order, so they are refused along with the
    // unknown type.
    default:
        _reject("CVariant::operator<", "less-than", "<");
    }
}

bool CVariant::operator!=(CVariant right) const {
    return !(*this == right);
}

bool CVariant::operator<=(CVariant right) const {
    // The less-than test runs first, so a kind without an order throws here even when both sides
    // are equal.
    return *this < right || *this == right;
}

bool CVariant::operator>(CVariant right) const {
    // Built from less-than and equality, so all order rules stay in operator<. Each of the two
    // calls gets its own copy of right and aligns it anew.
    if (*this < right)
        return false;
    return !(*this == right);
}

bool CVariant::operator>=(CVariant right) const {
    return *this > right || *this == right;
}

CVariant CVariant::operator+(CVariant right) const {
    _align(right);
    // Starting from a copy of the left operand gives the result its type and subtype; the cases
    // then touch the value alone.
    CVariant result(*this);
    switch (_type.value()) {
    case T::IPADDRESS:
        result._ipaddress += right._ipaddress;
        break;
    case T::TIME:
        result._time += right._time;
        break;
    case T::STRING:
        result._string += right._string;
        break;
    case T::HEXSTORE:
        result._hexstore += right._hexstore;
        break;
    case T::INTEGER:
        // INT64_MAX + 1 gives INT64_MIN instead of undefined behaviour.
        result._integer = wrap(bits(_integer) + bits(right._integer));
        break;
    case T::UINTEGER:
        result._uinteger += right._uinteger;
        break;
    default:
        _reject("CVariant::operator+", "addition", "+");
    }
    return result;
}

CVariant CVariant::operator-(CVariant right) const {
    _align(right);
    CVariant result(*this);
    switch (_type.value()) {
    case T::IPADDRESS:
        result._ipaddress -= right._ipaddress;
        break;
    case T::TIME:
        result._time -= right._time;
        break;
    case T::INTEGER:
        result._integer = wrap(bits(_integer) - bits(right._integer));
        break;
    case T::UINTEGER:
        // The type stays unsigned, so 2 - 3 gives 2^64 - 1 and not -1.
        result._uinteger -= right._uinteger;
        break;
    default:
        _reject("CVariant::operator-", "subtraction", "-");
    }
    return result;
}

CVariant CVariant::operator*(CVariant right) const {
    _align(right);
    CVariant result(*this);
    switch (_type.value()) {
    case T::TIME:
        result._time = _time * right._time;
        break;
    case T::INTEGER:
        // The low 64 bits of a product are the same for signed and unsigned factors, so the
        // wrapped result is right whenever the true product fits.
        result._integer = wrap(bits(_integer) * bits(right._integer));
        break;
    case T::UINTEGER:
        result._uinteger *= right._uinteger;
        break;
    default:
        _reject("CVariant::operator*", "multiplication", "*");
    }
    return result;
}

CVariant CVariant::operator/(CVariant right) const {
    _align(right);
    CVariant result(*this);
    const int32_t type = _type.value();
    if (type == T::TIME || type == T::INTEGER || type == T::UINTEGER) {
        // For an unsigned value these two read the integer members, which do not hold it. The
        // tests below therefore look at the type before they use either.
        const int64_t dividend = type == T::TIME ? _time.value() : _integer;
        const int64_t divisor = type == T::TIME ? right._time.value() : right._integer;
        const bool zero = type == T::UINTEGER ? right._uinteger == 0 : divisor == 0;
        if (zero)
            QEL_THROW(CException, "CVariant::operator/", operationMessage("division", "/", _type),
                      CMessage("Division by zero."));
        // The quotient would be 2^63, one more than INT64_MAX. Unlike the wrapping operators,
        // division refuses this, as the built-in operation is undefined for it.
        if (type != T::UINTEGER && divisor == -1 && dividend == INT64_MIN)
            QEL_THROW(CException, "CVariant::operator/", operationMessage("division", "/", _type),
                      CMessage("Integer overflow."));
        // Quotients are cut toward zero, so -7 / 2 gives -3.
        if (type == T::TIME)
            result._time = CTimeT(dividend / divisor);
        else if (type == T::INTEGER)
            result._integer = dividend / divisor;
        else
            result._uinteger = _uinteger / right._uinteger;
        return result;
    }
    _reject("CVariant::operator/", "division", "/");
}

CVariant CVariant::operator|(CVariant right) const {
    _align(right);
    CVariant result(*this);
    switch (_type.value()) {
    // Both addresses have been brought to the left one's subtype by _align before their bits are
    // combined.
    case T::IPADDRESS:
        result._ipaddress |= right._ipaddress;
        break;
    case T::INTEGER:
        result._integer |= right._integer;
        break;
    case T::UINTEGER:
        result._uinteger |= right._uinteger;
        break;
    default:
        _reject("CVariant::operator|", "bitwise-or", "|");
    }
    return result;
}

CVariant CVariant::operator&(CVariant right) const {
    _align(right);
    CVariant result(*this);
    switch (_type.value()) {
    case T::IPADDRESS:
        result._ipaddress &= right._ipaddress;
        break;
    case T::INTEGER:
        // The integer 12 with the string "10" gives 8: the text becomes the integer 10, and 1100 &
        // 1010 is 1000.
        result._integer &= right._integer;
        break;
    case T::UINTEGER:
        result._uinteger &= right._uinteger;
        break;
    default:
        _reject("CVariant::operator&", "bitwise-and", "&");
    }
    return result;
}

CVariant CVariant::operator^(CVariant right) const {
    _align(right);
    CVariant result(*this);
    switch (_type.value()) {
    case T::IPADDRESS:
        result._ipaddress ^= right._ipaddress;
        break;
    case T::INTEGER:
        result._integer ^= right._integer;
        break;
    case T::UINTEGER:
        result._uinteger ^= right._uinteger;
        break;
    default:
        _reject("CVariant::operator^", "bitwise-xor", "^");
    }
    return result;
}

CVariant CVariant::operator~() {
    CVariant result(*this);
    switch (_type.value()) {
    case T::IPADDRESS:
        // The result of the expression is dropped, so this relies on the address operator
        // inverting its operand in place.
        ~result._ipaddress;
        break;
    case T::INTEGER:
        result._integer = ~_integer;
        break;
    case T::UINTEGER:
        result._uinteger = ~_uinteger;
        break;
    default:
        _reject("CVariant::operator~", "bitwise-inverse", "~");
    }
    return result;
}

CVariant CVariant::operator-() {
    CVariant result(*this);
    switch (_type.value()) {
    case T::INTEGER:
        // Subtracting from zero on the bit pattern lets INT64_MIN negate to itself without
        // overflow.
        result._integer = wrap(0 - bits(_integer));
        break;
    case T::UINTEGER:
        // The unsigned 5 becomes 2^64 - 5, which read as signed is -5. Values above 2^63 wrap to a
        // positive number. The type has to change with it, since the result now sits in _integer.
        result._integer = wrap(0 - _uinteger);
        result._type = T::INTEGER;
        break;
    default:
        _reject("CVariant::operator-", "unary-negation", "-");
    }
    return result;
}

CVariant CVariant::operator!() const {
    CVariant copy(*this);
    copy.convertTo(T::BOOLEAN, 0);
    copy._boolean = !copy._boolean;
    return copy;
}

CVariant CVariant::operator&&(CVariant right) const {
    CVariant left(*this);
    left.convertTo(T::BOOLEAN, 0);
    // The right side is converted even if the left one already decides, so an operand that cannot
    // become a boolean, such as an endpoint, throws in either case.
    right.convertTo(T::BOOLEAN, 0);
    left._boolean = left._boolean && right._boolean;
    return left;
}

CVariant CVariant::operator||(CVariant right) const {
    CVariant left(*this);
    left.convertTo(T::BOOLEAN, 0);
    right.convertTo(T::BOOLEAN, 0);
    left._boolean = left._boolean || right._boolean;
    return left;
}

} // namespace qel
