// class_a/security/checkedId.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CNumberConversionException.h"

#include <cstdint>
#include <string>

namespace qel {

/// A domain, group or account id read from text: a complete signed 32-bit decimal number. The
/// empty text fails as well, because 0 names the Administrators domain and the administrator
/// account.
inline int32_t checkedId(const std::string& text, const char* method) {
    if (text.empty())
        QEL_THROW_STATIC(CNumberConversionException, method,
                         CMessage("Cannot deserialize number from text."),
                         CMessage("Value '%1' is not a valid number.") << text);
    return CNumberConversion::toLong(text, 10);
}

} // namespace qel
