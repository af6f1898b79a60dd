// class_a/oodb/CDBTableNameFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <string>

namespace qel {

/// Makes table names (product 7) from two texts.
class CDBTableNameFactory : public CDBProductFactory {
public:
    using Product = std::string;

    CDBTableNameFactory() = default;
    ~CDBTableNameFactory() override;

    /// A new text, owned by the caller.
    virtual std::string* create() = 0;

    const std::string& firstText() const { return _firstText; }
    void setFirstText(const std::string& text) { _firstText = text; }
    const std::string& secondText() const { return _secondText; }
    void setSecondText(const std::string& text) { _secondText = text; }

private:
    std::string _firstText;
    std::string _secondText;
};

} // namespace qel
