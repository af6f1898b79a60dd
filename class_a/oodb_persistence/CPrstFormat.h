// class_a/oodb_persistence/CPrstFormat.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace qel {

class CMasterController;

/// Checks a value given as text against a formal type name and brings it into the form the
/// database compares (dates as seconds since 1970, booleans as 1 or 0, addresses in fixed
/// width), with every single quote doubled so that it can stand inside an SQL string literal.
///
/// The texts are for display and for the texts of stored queries only: a statement that holds
/// a value from outside is never run from such a text; the stored queries bind those values.
class CPrstFormat {
public:
    /// The controller (not owned) gives the calling thread's exception facade.
    explicit CPrstFormat(CMasterController* controller);
    CPrstFormat(const CPrstFormat&) = delete;
    CPrstFormat& operator=(const CPrstFormat&) = delete;
    virtual ~CPrstFormat();

    /// The formatted value. A list type formats each comma item by itself. A type without a
    /// format, or a value its format refuses, throws CPrstException<15>; number, address and
    /// hex-store failures pass out as they are.
    std::string execute(const std::string& value, const std::string& typeName) const;
    /// Throws CPrstException<15> for a type without a format.
    void validateType(const std::string& typeName) const;

private:
    using Operation = std::string (CPrstFormat::*)(const std::string&) const;
    struct Format {
        Operation operation;
        bool list;
    };

    const Format* _format(const std::string& typeName, int32_t& code) const;
    std::string _availableTypes() const;

    std::string _unchanged(const std::string& value) const;
    std::string _dateFunc(const std::string& value) const;
    std::string _shortFunc(const std::string& value) const;
    std::string _longFunc(const std::string& value) const;
    std::string _doubleFunc(const std::string& value) const;
    std::string _floatFunc(const std::string& value) const;
    std::string _numericFunc(const std::string& value) const;
    std::string _boolFunc(const std::string& value) const;
    std::string _unsignedLongFunc(const std::string& value) const;
    std::string _unsignedShortFunc(const std::string& value) const;
    std::string _hexStoreFunc(const std::string& value) const;
    std::string _accessRightsFunc(const std::string& value) const;
    std::string _ipFunc(const std::string& value) const;

    CMasterController* _controller;
    std::map<int32_t, Format> _formats;
};

} // namespace qel
