// class_a/prst_generic/CPasswordHash.cpp
#include "class_a/prst_generic/CPasswordHash.h"

#include "class_a/standard/CException.h"

#include <crypt.h>

#include <cstdlib>
#include <memory>

namespace qel {

namespace {
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Malloced = std::unique_ptr<char, FreeDeleter>;

// A hash of the setting's scheme and salt; empty when the library refuses (its failure forms
// start with "*").
std::string hashWith(const std::string& password, const char* setting) {
    void* data = nullptr;
    int size = 0;
    char* made = crypt_ra(password.c_str(), setting, &data, &size);
    std::string result = made != nullptr && made[0] != '*' ? std::string(made) : std::string();
    if (data != nullptr) {
        // The work area held the password's state.
        explicit_bzero(data, static_cast<size_t>(size));
        std::free(data);
    }
    return result;
}
} // namespace

const std::string& CPasswordHash::scheme() {
    static const std::string prefix("$y$");
    return prefix;
}

std::string CPasswordHash::hash(const std::string& password) {
    if (password.empty())
        return std::string();
    Malloced salt(crypt_gensalt_ra(scheme().c_str(), 0, nullptr, 0));
    const std::string made = salt != nullptr ? hashWith(password, salt.get()) : std::string();
    if (made.empty())
        QEL_THROW_STATIC(CException, "CPasswordHash::hash", CMessage("Cannot protect a password."),
                         CMessage("The password hashing library made no hash."));
    return made;
}

bool CPasswordHash::verify(const std::string& password, const std::string& stored) {
    if (password.empty() || stored.empty() || stored[0] != '$')
        return false;
    const std::string again = hashWith(password, stored.c_str());
    if (again.empty() || again.size() != stored.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < again.size(); ++i)
        differ |= static_cast<unsigned char>(again[i] ^ stored[i]);
    return differ == 0;
}

} // namespace qel
