// class_b/dhcp/dhcp_base/COptionText.h
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qel {

/// The splitting and quoting rules of option value texts. Every splitter is quote- and
/// escape-aware: a backslash makes the next character plain, a double quote outside an escape
/// toggles the quoted state, and separators count only outside quotes (and, where nesting is
/// asked for, outside braces and brackets). Fields keep their escapes; unescape resolves them.
class COptionText {
public:
    /// The fields between top-level commas, each trimmed of blanks, line feeds and tabs. An
    /// empty text gives no field; a trailing comma adds none. Unbalanced braces or brackets
    /// throw with the text as %1.
    static std::vector<std::string> split(const std::string& text, bool nested);
    /// Blanks, line feeds and tabs removed at both ends, then one pair of enclosing double
    /// quotes (the closing one not escaped).
    static std::string unquote(const std::string& field);
    /// unquote, then the backslash escapes resolved.
    static std::string unescape(const std::string& field);
    /// Without surrounding blanks, begins with "[" and ends with "]".
    static bool isBracketed(const std::string& text);
    /// A whole integer text: an optional sign, then decimal, "0x" hexadecimal or "0" octal
    /// digits and nothing else; false for anything else or a magnitude beyond 64 bits.
    static bool toInteger(const std::string& text, bool& negative, uint64_t& magnitude);
    /// Blanks, line feeds and tabs removed at both ends.
    static std::string trim(const std::string& text);

    /// Takes the next JSON object off the front of a comma-separated list of objects and
    /// returns its members: a name (unquoted) to its raw value text. A string value keeps its
    /// quotes and escapes; an array value is the text between its brackets, escapes kept.
    /// False when nothing but blanks and commas is left.
    static bool nextObject(std::string& text, std::map<std::string, std::string>& members);
};

} // namespace qel
