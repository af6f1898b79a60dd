// class_a/security/CAccessToken.cpp
#include "class_a/security/CAccessToken.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

namespace qel {

CAccessToken::~CAccessToken() = default;

void CAccessToken::string(const std::string&) {
    QEL_THROW(CException, "CAccessToken::string", CMessage("Invalid method call."),
              CMessage("Wrong subclass."));
}

std::string CAccessToken::string() const {
    QEL_THROW(CException, "CAccessToken::string", CMessage("Invalid method call."),
              CMessage("Wrong subclass."));
}

const std::string& CAccessToken::passwordMask() {
    static const std::string mask = "**********";
    return mask;
}

} // namespace qel
