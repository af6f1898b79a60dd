// class_a/oodb_persistence/COIDTranslator.h
#pragma once
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CNumberConversionException.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace qel {

/// Turns the name of a DEST record into its object id and back, for the text forms of the records
/// that refer to DEST under its base SRC. With the context's numeric-id flag set the texts are the
/// ids themselves and nothing is read. A name that no record has may stand for an id by itself: an
/// unsigned number always, a signed one only when not strict; a number whose magnitude leaves 32
/// bits is refused. STRICT is what the one-argument forms pass as strict and raise flag. Names by
/// id are read once while the context keeps names. DEST provides the static prstClassName() and
/// objectTypeName(), selectByName(name, mode, count) (and, for the two-key form, selectByName(name,
/// second, mode, count)), selectByOID(oid, mode) and recordName(). One thread.
template <class SRC, class DEST, bool STRICT = false>
class COIDTranslator {
public:
    explicit COIDTranslator(CPrstContext* context)
        : _context(context), _finder(context->session()->abstractFactory()) {}
    COIDTranslator(const COIDTranslator&) = delete;
    COIDTranslator& operator=(const COIDTranslator&) = delete;
    virtual ~COIDTranslator() = default;

    int32_t toOID(const std::string& name) { return toOID(name, STRICT); }
    int32_t toOID(const std::string& name, const std::string& second) {
        return toOID(name, second, STRICT);
    }
    /// A literal second key is a key, not the strict flag.
    int32_t toOID(const std::string& name, const char* second) {
        return toOID(name, std::string(second), STRICT);
    }
    std::string toName(int32_t oid) { return _toName(oid, STRICT); }

    int32_t toOID(const std::string& name, bool strict) {
        const CNumberConversion number(name);
        if (_context->flag())
            return _magnitude(number, name);
        const std::optional<int32_t> found = _first(_prototype().selectByName(
            name, kPrstDBMode, static_cast<int32_t>(CPrstController::defaultBatchSize)));
        if (found)
            return *found;
        if (!number.isValid() || (number.isSigned() && strict))
            QEL_THROW(CException, "COIDTranslator<SRC,DEST>::toOID",
                      CMessage("Cannot convert name '%1' to an oid.") << name,
                      CMessage("No such record of type '%1'.") << DEST::objectTypeName());
        return _signed(number, name);
    }
    int32_t toOID(const std::string& name, const std::string& second, bool strict) {
        const CNumberConversion number(name);
        if (_context->flag())
            return _magnitude(number, name);
        const std::optional<int32_t> found =
            _first(_prototype().selectByName(name, second, kPrstDBMode, 1));
        if (found)
            return *found;
        if (!number.isValid() || (number.isSigned() && strict))
            QEL_THROW(CException, "COIDTranslator<SRC,DEST>::toOID",
                      CMessage("Cannot find OID of record %1 of type %2.")
                          << name << DEST::objectTypeName(),
                      CMessage("No such record."));
        return _signed(number, name);
    }
    std::string _toName(int32_t oid, bool raise) {
        if (_context->flag())
            return CNumberConversion::int32ToString(oid);
        // Only the names of records found are kept: an id without a record is read again.
        if (const std::string* kept = _context->keptName(DEST::prstClassName(), oid))
            return *kept;
        List list(_context->session(), _prototype().selectByOID(oid, kPrstDBMode));
        if (!list.empty()) {
            return _context->keepName(DEST::prstClassName(), oid,
                                      _named(list.front()).recordName());
        }
        if (raise)
            QEL_THROW(CException, "COIDTranslator<SRC,DEST>::_toName",
                      CMessage("Cannot convert oid %1 to a name.") << oid,
                      CMessage("No such record of type '%1'.") << DEST::objectTypeName());
        return oid < 0 ? std::string() : CNumberConversion::int32ToString(oid);
    }

private:
    // The selections run on DEST's prototype and give objects of SRC, its first-class base.
    using List = CPrstUserClassPtrList<SRC, SRC>;

    /// The object read through its pointer (with the pointer's read check), as a DEST.
    template <class PTR>
    static DEST& _named(PTR& pointer) {
        DEST* object = dynamic_cast<DEST*>(pointer.operator->().operator->());
        if (object == nullptr)
            QEL_THROW_STATIC(CException, "COIDTranslator<SRC,DEST>::_toName",
                             CMessage("Cannot convert an oid to a name."),
                             CMessage("The record is no '%1'.") << DEST::objectTypeName());
        return *object;
    }

    DEST& _prototype() const {
        DEST* object = _finder.prototype();
        if (object == nullptr)
            QEL_THROW(CException, "COIDTranslator<SRC,DEST>::_prototype",
                      CMessage("Unable to find prototype for class '%1'.") << DEST::prstClassName(),
                      CMessage("No such prototype."));
        return *object;
    }
    /// The id of the first object of the selection, none when it found nothing.
    template <class OBJECTS>
    std::optional<int32_t> _first(OBJECTS objects) const {
        List list(_context->session(), std::move(objects));
        if (list.empty())
            return std::nullopt;
        return list.front()->oid();
    }
    /// The magnitude read, which must fit a signed 32-bit id.
    static int32_t _magnitude(const CNumberConversion& number, const std::string& text) {
        const uint64_t magnitude = number.value();
        if (magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            _overflow(text);
        return static_cast<int32_t>(magnitude);
    }
    static int32_t _signed(const CNumberConversion& number, const std::string& text) {
        const int32_t magnitude = _magnitude(number, text);
        return number.isNegative() ? -magnitude : magnitude;
    }
    [[noreturn]] static void _overflow(const std::string& text) {
        QEL_THROW_STATIC(CNumberConversionException, "COIDTranslator<SRC,DEST>::toOID",
                         CMessage("Cannot deserialize number from text."),
                         CMessage("Value '%1' overflows 32 bits.") << text);
    }

    CPrstContext* _context;
    CPrstPrototypeFinder<DEST, CPrstAbstractFactory> _finder;
};

} // namespace qel
