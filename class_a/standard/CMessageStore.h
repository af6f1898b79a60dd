// class_a/standard/CMessageStore.h
#pragma once
#include "class_a/standard/CFileReader.h"
#include "class_a/standard/CMessageEntry.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qel {

class CMessage;

/// Translations of the system's English format texts: one entry per text, with its id and its
/// text per retained locale. Filled once at start from the message locale file (a record file
/// of key=value lines: "id", "description", "en_US" and one key per locale), then only read
/// (from any thread).
class CMessageStore : public qel::CFileReader {
public:
    CMessageStore() = default;
    virtual ~CMessageStore() = default;

    /// Adds the comma-separated locale names (blanks and tabs around each trimmed) to the
    /// retained locales; "*" retains every locale.
    void setLocales(std::string text);
    const std::set<std::string>& locales() const { return _locales; }

    const std::map<std::string, CMessageEntry>& messages() const { return _messages; }
    /// Stores the entry for an English format text, replacing one stored before.
    void setEntry(const std::string& english, const CMessageEntry& entry);

    /// Gives the message the entry's id (-1 without an entry) and, where the entry has a text
    /// for the locale, that text as its format.
    void translate(CMessage& message, const std::string& locale) const;
    /// Replaces the text by the entry's text for the locale where there is one.
    void translate(std::string& text, const std::string& locale) const;

protected:
    /// One record of the message locale file: the entry for its "en_US" text, with the texts of
    /// the retained locales; a record without "en_US" stops the reading.
    void _processRecord(const std::string& record, uint32_t line) override;

    std::set<std::string> _locales;
    std::map<std::string, CMessageEntry> _messages;
};

} // namespace qel
