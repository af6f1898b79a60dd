// class_a/exp_eval/COperator.cpp
#include "class_a/exp_eval/COperator.h"

#include "class_a/standard/CException.h"

#include <array>

namespace qel {

namespace {

// Written texts by code; codes 0, 2 and 5 are never read from text.
constexpr std::array<const char*, 27> kTexts = {
    "unknown", "$", "$$", ":", "!", "-", "~", "*", "/", "+", "-", "<", "<=", ">",
    ">=", "==", "!=", "&", "^", "|", "&&", "||", "?", "=", ",", "(", ")"};

// With Negate left out, the text "-" finds code 10 (Subtract) and not 5, so a negation has to be
// set by its code. "$$" matches no readable entry and is refused as well.
bool isReadable(int code) {
    return code != COperator::Unknown && code != COperator::ExtraFunction &&
           code != COperator::Negate;
}

} // namespace

COperator::COperator(int code) : _code(code) {
    _checkValidity();
}

COperator::COperator(unsigned char code) : _code(code) {
    _checkValidity();
}

COperator::COperator(const std::string& text) {
    *this = text;
}

COperator& COperator::operator=(unsigned char code) {
    _code = code;
    _checkValidity();
    return *this;
}

// The search compares whole texts, so "<=" cannot stop at "<". A text without a match throws
// before _code is written, which leaves the operator as it was.
COperator& COperator::operator=(const std::string& text) {
    for (int code = 1; code < static_cast<int>(kTexts.size()); ++code) {
        if (isReadable(code) && text == kTexts[code]) {
            _code = code;
            return *this;
        }
    }
    QEL_THROW(CException, "COperator::operator=",
              CMessage("Cannot assign operator from text '%1'.") << text,
              CMessage("Illegal value."));
}

std::string COperator::toString() const {
    // A code outside the table gives "unknown" instead of an index past its end.
    if (_code < 1 || _code >= static_cast<int32_t>(kTexts.size()))
        return kTexts[Unknown];
    return kTexts[_code];
}

bool COperator::takesTwoOperands() const {
    switch (_code) {
    case Unknown:
    case Function:
    case ExtraFunction:
    case Not:
    case Negate:
    case Invert:
    case Open:
    case Close:
        return false;
    // Colon, Conditional, Assign and Comma land here too and count as taking two operands.
    default:
        return true;
    }
}

void COperator::_checkValidity() const {
    // An unsigned char can only fail the upper bound; the lower one is for the int constructor.
    // The message prints the code unsigned, so -1 shows as 4294967295.
    if (_code < Unknown || _code > Close)
        QEL_THROW(CException, "COperator::_checkValidity",
                  CMessage("Cannot set variant operator type '%1'.") << static_cast<uint32_t>(_code),
                  CMessage("Illegal value."));
}

} // namespace qel
