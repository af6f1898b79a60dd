// class_a/oodb_persistence/CFirstClass.h
#pragma once
#include <cstdint>
#include <type_traits>

namespace qel {

/// Whether T is a secured record class: such classes declare the member type
/// CPrstSecuredMarker (their secured object base does); only they report their object id in
/// messages.
template <class T, class = void> struct CPrstIsSecured : std::false_type {};
template <class T>
struct CPrstIsSecured<T, std::void_t<typename T::CPrstSecuredMarker>> : std::true_type {};

/// Names an object by its object id in messages: the object's own id for flag 1 (secured
/// record classes), 0 for every other class, whose object is then never touched.
template <class T, int flag = CPrstIsSecured<T>::value ? 1 : 0> class CFirstClass {
public:
    explicit CFirstClass(const T* object) : _object(object) {}
    virtual ~CFirstClass() = default;

    int32_t oid() const {
        if constexpr (flag == 1)
            return static_cast<int32_t>(_object->oid());
        else
            return 0;
    }

private:
    const T* _object;
};

} // namespace qel
