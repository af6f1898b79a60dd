// class_a/oodb_persistence/CSecurityStrategy.h
#pragma once
#include "class_a/oodb_persistence/CFirstClass.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CSecuredLockProxy.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <string>

namespace qel {

/// What a caller may do with the objects of class T that it reaches through persistent
/// pointers: stamps each object with the caller's token and the rights that follow from it, and
/// checks the read right on every access. A user's strategy (user access set) lets the object
/// compute its rights from the token and its own domains and refuses reads without the read
/// right; a device's strategy grants at most the write right, never checks reads. The strategy
/// never owns its object; the secured method-lock policy of a pointer owns the strategy.
template <class T> class CSecurityStrategy {
public:
    /// A first strategy, attached to no object.
    CSecurityStrategy(const CUserAccessToken& token, bool userAccess, const std::string& tableName)
        : _token(token), _userAccess(userAccess), _tableName(tableName) {}
    CSecurityStrategy(const CSecurityStrategy& other)
        : _object(other._object), _token(other._token), _userAccess(other._userAccess),
          _tableName(other._tableName) {}
    CSecurityStrategy& operator=(const CSecurityStrategy&) = delete;
    virtual ~CSecurityStrategy() = default;

    /// Hands the object the token and sets the rights that follow from it.
    void apply(T* object) {
        object->setToken(_token);
        if (_userAccess) {
            object->setUserAccessor(_tableName);
            object->setRights(object->effectiveRights(_tableName));
        } else {
            object->setDeviceAccessor(_tableName);
            object->setRights(deviceRights(_tableName));
        }
    }
    /// Stamps a given object, then records it (also none). The previous object keeps its rights.
    void setObject(T* object) {
        if (object != nullptr)
            apply(object);
        _object = object;
    }
    T* object() const { return _object; }

    /// A device's strategy always reads; a user's needs the read right on the recorded object.
    bool canRead() const {
        if (!_userAccess)
            return true;
        return _object != nullptr && _object->rights().allows(CAccessRights::Read);
    }
    /// The recorded object when it may be read; throws otherwise.
    T* _readThrow(CSecuredAccess = CSecuredAccess::Dereference) const {
        if (!canRead()) {
            const CFirstClass<T> named(_object);
            QEL_THROW(CException, "CSecurityStrategy::_readThrow",
                      CMessage("Unable to read object %1 of type %2.")
                          << (_object == nullptr ? 0 : named.oid()) << _tableName,
                      CMessage("Access denied."));
        }
        return _object;
    }

    /// The write right when some domain of the token may create rows of the table, else none.
    CAccessRights deviceRights(const std::string& tableName) const {
        for (const auto& [domain, entry] : _token.tableRights())
            if (entry.allows(tableName, CAccessRights::Create))
                return CAccessRights(CAccessRights::Write);
        return CAccessRights(CAccessRights::None);
    }

    /// Takes the rights away from the recorded object; the object stays recorded.
    void release() {
        if (_object != nullptr)
            _object->clearRights();
    }
    /// The secured policy's name for release, called on the last release of the object. The
    /// object may be deleted next, so the strategy forgets it: a pointer of another family
    /// that shares the strategy never reaches a deleted object through it.
    void detachObject() {
        release();
        _object = nullptr;
    }

    const CUserAccessToken& token() const { return _token; }
    bool userAccess() const { return _userAccess; }
    const std::string& tableName() const { return _tableName; }

private:
    T* _object = nullptr;
    CUserAccessToken _token;
    bool _userAccess;
    std::string _tableName;
};

} // namespace qel
