// class_a/standard/CMessage.h
#pragma once
#include "class_a/standard/CArgBuffer.h"
#include "class_a/standard/QelModule.h"

#include <cstdint>
#include <string>

namespace qel {

class CObject;

/// A translatable message: an English format text with "%1".."%9", typed arguments, id, module.
class CMessage {
public:
    using Args = CArgBuffer<100, 1024, 200>;

    /// The module defaults to the QEL_MODULE of the code that builds the message (default
    /// arguments are evaluated where the message is built).
    CMessage(const std::string& format = std::string(), const std::string& module = QEL_MODULE);
    CMessage(const char* format, const std::string& module = QEL_MODULE);
    CMessage(const CMessage& other);
    CMessage& operator=(const CMessage& other);
    virtual ~CMessage();

    /// Arguments, format text, formatted text and id cleared; the module stays.
    void clear();
    /// Substitutes the arguments into a copy of the format text; the result is kept.
    const std::string& text();

    const std::string& format() const { return _format; }
    void setFormat(const std::string& format) { _format = format; }
    int32_t id() const { return _id; }
    void setId(int32_t id) { _id = id; }
    const std::string& module() const { return _module; }
    Args& args() { return _args; }
    const Args& args() const { return _args; }

    // Arguments in placeholder order.
    CMessage& operator<<(const char* text);
    CMessage& operator<<(const std::string& text);
    CMessage& operator<<(bool value); // "true" / "false"
    CMessage& operator<<(char value); // one character of text
    CMessage& operator<<(int8_t value);
    CMessage& operator<<(uint8_t value);
    CMessage& operator<<(int16_t value);
    CMessage& operator<<(uint16_t value);
    CMessage& operator<<(int value);
    CMessage& operator<<(unsigned value);
    CMessage& operator<<(long value);               // 64-bit here: cut to the low 32 bits
    CMessage& operator<<(unsigned long value);      // likewise
    CMessage& operator<<(long long value);          // likewise
    CMessage& operator<<(unsigned long long value); // likewise
    CMessage& operator<<(double value);
    CMessage& operator<<(const CObject& value); // the value's text

private:
    Args _args;
    std::string _formatted;
    std::string _format;
    int32_t _id = -1;
    std::string _module;
};

} // namespace qel
