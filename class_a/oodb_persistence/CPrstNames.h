// class_a/oodb_persistence/CPrstNames.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Fixed texts and numbers of the persistence framework: link-row class and column names,
/// generic statement tags, column-name suffixes and placeholders. Each text is made on first
/// use (safely when threads race to it) and lives until the library unloads.
class CPrstNames {
public:
    // Class names of link rows.
    static const std::string& link2Many();
    static const std::string& link2OrderedMany();
    static const std::string& linkByName();
    static const std::string& biLinkMany2Many();
    static const std::string& biLink2OrderedMany();

    // Columns of link rows.
    static const std::string& srcAttrRef();
    static const std::string& destAttrRef();
    static const std::string& srcAttrName();
    static const std::string& destAttrName();
    static const std::string& destNameKey();
    static const std::string& destSeqKey();
    static const std::string& destExtSeqKey();
    static const std::string& biSrcRef();
    static const std::string& biDestRef();

    // Statement tags.
    static const std::string& genericAll();
    static const std::string& genericCount();
    static const std::string& link2ManySrcRefName();
    static const std::string& biLinkSrcRefName();
    static const std::string& biLinkDestRefName();

    /// Suffix of the column holding the class level beside a reference column.
    static const std::string& clSuffix();
    /// Suffix the link attributes append to a name.
    static const std::string& scSuffix();
    /// Prototype of a fresh simple id, key of an unregistered attribute.
    static const std::string& undefined();
    /// Indentation of the text dumps of objects and links: two blanks.
    static const std::string& indent();

    /// Default of "system.db.soft_vs_hard_commit_ratio".
    static constexpr uint32_t commitRatioDefault = 200000;
};

} // namespace qel
