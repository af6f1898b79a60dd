// class_a/prst_generic/CSecretText.cpp
#include "class_a/prst_generic/CSecretText.h"

#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/security/CAccessToken.h"

namespace qel {

namespace {
const char kSeparators[] = "\n\r\t";
} // namespace

bool CSecretText::isSecretKey(const std::string& key) {
    return key == "pass" || key == "console_pass" || key == CPrstUserAccount::replicatedPasswordKey();
}

std::string CSecretText::masked(std::string text) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of(kSeparators, start);
        if (end == std::string::npos)
            end = text.size();
        const size_t equals = text.find('=', start);
        if (equals < end && isSecretKey(text.substr(start, equals - start))) {
            text.replace(equals + 1, end - equals - 1, CAccessToken::passwordMask());
            end = equals + 1 + CAccessToken::passwordMask().size();
        }
        start = end + 1;
    }
    return text;
}

} // namespace qel
