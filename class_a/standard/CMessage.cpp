// class_a/standard/CMessage.cpp
#include "class_a/standard/CMessage.h"

#include "class_a/standard/CObject.h"

namespace qel {

CMessage::CMessage(const std::string& format, const std::string& module)
    : _format(format), _module(module) {}

CMessage::CMessage(const char* format, const std::string& module)
    : _format(format == nullptr ? "" : format), _module(module) {}

CMessage::CMessage(const CMessage& other) : _args(other._args) {
    _format = other._format;
    _id = other._id;
    _formatted = other._formatted;
    _module = other._module;
}

CMessage& CMessage::operator=(const CMessage& other) {
    if (&other == this)
        return *this;
    _format = other._format;
    _id = other._id;
    _formatted = other._formatted;
    _module = other._module;
    _args.copyFrom(other._args);
    return *this;
}

CMessage::~CMessage() = default;

void CMessage::clear() {
    _args.clear();
    _format.clear();
    _id = -1;
    _formatted.clear();
}

const std::string& CMessage::text() {
    _formatted = _format;
    _args.substitute(_formatted);
    return _formatted;
}

CMessage& CMessage::operator<<(const char* text) {
    _args.pushs(text);
    return *this;
}

CMessage& CMessage::operator<<(const std::string& text) {
    _args.pushString(text);
    return *this;
}

CMessage& CMessage::operator<<(bool value) {
    _args.pushs(value ? "true" : "false");
    return *this;
}

CMessage& CMessage::operator<<(char value) {
    _args << value;
    return *this;
}

CMessage& CMessage::operator<<(int8_t value) {
    _args.pushsc(value);
    return *this;
}

CMessage& CMessage::operator<<(uint8_t value) {
    _args.pushuc(value);
    return *this;
}

CMessage& CMessage::operator<<(int16_t value) {
    _args.pushss(value);
    return *this;
}

CMessage& CMessage::operator<<(uint16_t value) {
    _args.pushus(value);
    return *this;
}

CMessage& CMessage::operator<<(int value) {
    _args.pushi(value);
    return *this;
}

CMessage& CMessage::operator<<(unsigned value) {
    _args.pushu(value);
    return *this;
}

CMessage& CMessage::operator<<(long value) {
    _args.pushl(static_cast<int32_t>(value));
    return *this;
}

CMessage& CMessage::operator<<(unsigned long value) {
    _args.pushul(static_cast<uint32_t>(value));
    return *this;
}

CMessage& CMessage::operator<<(long long value) {
    _args.pushl(static_cast<int32_t>(value));
    return *this;
}

CMessage& CMessage::operator<<(unsigned long long value) {
    _args.pushul(static_cast<uint32_t>(value));
    return *this;
}

CMessage& CMessage::operator<<(double value) {
    _args.pushd(value);
    return *this;
}

CMessage& CMessage::operator<<(const CObject& value) {
    _args.pushString(value.toString());
    return *this;
}

} // namespace qel
