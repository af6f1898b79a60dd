// class_a/prst_generic/CSecretText.cpp
#include "class_a/prst_generic/CSecretText.h"

#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/standard/CQuotedText.h"

#include <utility>

namespace qel {

// Recognises secret keys by exact comparison, letter case included, and leaves the masking of a
// whole text to CQuotedText, moving the string into it.
bool CSecretText::isSecretKey(const std::string& key) {
    return key == "pass" || key == "console_pass" || key == CPrstUserAccount::replicatedPasswordKey();
}

std::string CSecretText::masked(std::string text) {
    return CQuotedText::masked(std::move(text));
}

} // namespace qel
