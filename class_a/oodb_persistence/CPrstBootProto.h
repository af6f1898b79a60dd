// class_a/oodb_persistence/CPrstBootProto.h
#pragma once
#include <string>

namespace qel {

/// The boot protocol of a binding or pending record, as its text ("dhcpv4" and the like).
class CPrstBootProto {
public:
    CPrstBootProto() = default;
    explicit CPrstBootProto(const std::string& text) : _text(text) {}
    CPrstBootProto(const CPrstBootProto&) = default;
    CPrstBootProto& operator=(const CPrstBootProto&) = default;
    virtual ~CPrstBootProto();

    const std::string& text() const { return _text; }
    void setText(const std::string& text) { _text = text; }

    bool operator==(const CPrstBootProto& other) const { return _text == other._text; }
    bool operator!=(const CPrstBootProto& other) const { return _text != other._text; }

    /// What a column without a value reads as: "dhcpv4".
    static const std::string& defaultText();

private:
    std::string _text;
};

} // namespace qel
