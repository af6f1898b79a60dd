// class_a/standard/tests/qel_textTest.cpp
#include "class_a/standard/qel_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text = qel::qel_text;

namespace {

struct TrimCase {
    const char* in;
    char c;
    // A maximum of 0 means no limit: from "xxxa" a maximum of 1 removes one x and leaves "xxa",
    // while 0 removes all three. A maximum above the length of the run is harmless, as "xx" with 5
    // shows.
    uint64_t max;
    const char* left; // after trimLeft
    uint64_t leftCount;
    const char* right; // after trimRight
    uint64_t rightCount;
};

const TrimCase kTrims[] = {
    {"  a", ' ', 0, "a", 2, "  a", 0},   {"xxxa", 'x', 1, "xxa", 1, "xxxa", 0},
    {"xxxa", 'x', 0, "a", 3, "xxxa", 0}, {"a\"\"\"", '"', 2, "a\"\"\"", 0, "a\"", 2},
    {"xx", 'x', 5, "", 2, "", 2},        {"", 'x', 0, "", 0, "", 0},
    {"xaxx", 'x', 0, "axx", 1, "xa", 2},
};

} // namespace

TEST(QelTextTrim, RemovesRunsUpToTheMaximumAndCountsThem) {
    for (const auto& c : kTrims) {
        // Trimming edits the text in place, so each direction gets its own copy.
        std::string l = c.in, r = c.in;
        EXPECT_EQ(text::trimLeft(l, c.c, c.max), c.leftCount) << '"' << c.in << '"';
        EXPECT_EQ(l, c.left) << '"' << c.in << '"';
        EXPECT_EQ(text::trimRight(r, c.c, c.max), c.rightCount) << '"' << c.in << '"';
        EXPECT_EQ(r, c.right) << '"' << c.in << '"';
    }
}

TEST(QelTextTrim, AnyRemovesMembersOfTheSetOnly) {
    std::string s = " \t a b\t \n";
    // Trimming stops at the first character outside the set, here the a, so the blank between a
    // and b stays.
    text::trimLeftAny(s, " \t");
    EXPECT_EQ(s, "a b\t \n");
    // The line feed at the very end stops the trimming at once, and the tab and blank before it
    // stay too.
    text::trimRightAny(s, " \t");
    EXPECT_EQ(s, "a b\t \n"); // the line feed is not in the set
    text::trimRightAny(s, " \t\n");
    EXPECT_EQ(s, "a b");
    std::string all = "  \t";
    text::trimRightAny(all, " \t");
    EXPECT_EQ(all, "");
    std::string none = "abc";
    // An empty set has no members, so nothing is trimmed.
    text::trimLeftAny(none, "");
    EXPECT_EQ(none, "abc");
    EXPECT_TRUE(text::isOneOf('b', "abc"));
    EXPECT_FALSE(text::isOneOf('d', "abc"));
    EXPECT_FALSE(text::isOneOf('a', ""));
}

TEST(QelTextQuote, UnquoteAndQuote) {
    // `unquote` first drops blanks, tabs and line feeds around the text, then the quotes; blanks
    // inside the quotes stay. `quote` strips whole runs of quotes at the ends before adding one on
    // each side, so ""a" becomes "a". It does not trim blanks: in the first row the quotes stand
    // behind spaces and a line feed, so they stay and a new pair goes around everything.
    struct Case {
        const char* in;
        const char* unquoted;
        const char* quoted;
    };
    const Case cases[] = {
        {"  \"a b\"\n", "a b", "\"  \"a b\"\n\""},
        {"\" a \"", " a ", "\" a \""},
        {"\"\"a\"", "a", "\"a\""},
        {"\t\"x\"\r", "x\"\r", "\"\t\"x\"\r\""}, // carriage returns stay
        {"", "", "\"\""},
        {"\"\"\"", "", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::unquote(c.in), c.unquoted) << '"' << c.in << '"';
        EXPECT_EQ(text::quote(c.in), c.quoted) << '"' << c.in << '"';
    }
}

TEST(QelTextClasses, BracketedPrintableAndControlCharacters) {
    // Printable and control are separate questions, not opposites: "\x7F" and "line\r\n" answer
    // yes to both, while a tab makes a text unprintable. Bytes from 0x80 up count as control
    // characters here, as the UTF-8 text in the table shows. Brackets need two characters, so a
    // lone "[" is not bracketed.
    struct Case {
        std::string in;
        bool bracketed, printable, control;
    };
    const Case cases[] = {
        {"  [1,2] ", true, true, false},
        {"[]", true, true, false},
        {"[", false, true, false},
        {"]", false, true, false},
        {"\t[1]", false, false, true}, // only spaces are trimmed
        {"", false, true, false},
        {"a\tb", false, false, true},
        {"line\r\n", false, true, true},
        {"\x7F", false, true, true},
        {"caf\xC3\xA9", false, false, true},
        {std::string("a\0b", 3), false, false, true},
        {" ~", false, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::isBracketed(c.in), c.bracketed) << '"' << c.in << '"';
        EXPECT_EQ(text::isPrintable(c.in), c.printable) << '"' << c.in << '"';
        EXPECT_EQ(text::hasControlChars(c.in), c.control) << '"' << c.in << '"';
    }
}

TEST(QelTextCompare, EqualNoCaseFoldsAsciiOnly) {
    EXPECT_TRUE(text::equalNoCase(std::string("Hello"), std::string("hELLO")));
    EXPECT_TRUE(text::equalNoCase(std::string(""), std::string("")));
    EXPECT_FALSE(text::equalNoCase(std::string("abc"), std::string("ab")));
    EXPECT_FALSE(text::equalNoCase(std::string("ab"), std::string("abc")));
    // These are the UTF-8 forms of a small and a capital e with acute accent. They differ in the
    // second byte, 0xA9 against 0x89, which is no ASCII letter and so is not folded.
    EXPECT_FALSE(text::equalNoCase(std::string("\xC3\xA9"), std::string("\xC3\x89")));
    // "[" is 0x5B and "{" is 0x7B, the same distance of 0x20 as between "A" and "a". Folding by
    // that bit alone would wrongly make them equal; "@" and "`" below test the other end of the
    // letter range.
    EXPECT_FALSE(text::equalNoCase(std::string("["), std::string("{")));
    EXPECT_TRUE(text::equalNoCase("Z@", "z@"));
    EXPECT_FALSE(text::equalNoCase("@", "`"));
    // Two null pointers are equal, a null pointer and a text are not. The cast gives the first
    // argument a character pointer type for overload resolution.
    EXPECT_TRUE(text::equalNoCase(static_cast<const char*>(nullptr), nullptr));
    EXPECT_FALSE(text::equalNoCase("a", nullptr));
}

// Keywords in texts from outside ("false", "ack", "clear"): the whole text counts, a zero byte
// inside it too.
TEST(QelTextCompare, EqualsNoCaseComparesTheWholeTextWithAWord) {
    struct Case {
        // A `std::string` so that rows can carry a zero byte. With its length of 7, "false\0x"
        // must differ from "false", though a comparison that stops at the zero byte would call
        // them equal.
        std::string text;
        const char* word;
        bool equal;
    };
    const Case cases[] = {
        {"FALSE", "false", true},
        {"nAk", "NaK", true},
        {"", "", true},
        {"false ", "false", false},
        {"fals", "false", false},
        {std::string("false\0x", 7), "false", false},
        {std::string("fa\0se", 5), "false", false},
        {"\xC3\x89", "\xC3\xA9", false},
        {"[", "{", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::equalsNoCase(c.text, c.word), c.equal) << '"' << c.text << '"';
}

TEST(QelTextWipe, ZeroesTheBytesThenEmptiesTheText) {
    std::string secret = "password with more bytes than the small-string buffer";
    // Address and size are taken before the wipe, because afterwards the string reports a size of
    // 0 and the old length would be lost.
    const char* bytes = secret.data();
    const size_t size = secret.size();
    text::wipe(secret);
    EXPECT_TRUE(secret.empty());
    // The buffer stays the string's own after clear(), so it can be inspected.
    EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));
    std::string empty;
    text::wipe(empty);
    EXPECT_TRUE(empty.empty());
}

namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    bool match;
};

// The pattern must cover the whole text, so "abc" does not match "abcd", and the ".1" at the end
// defeats "*-transactions.log". A star may take nothing, a question mark takes exactly one
// character, and case counts. "*ab" against "aab" needs a second try: with the star empty, the b
// meets the second a, so the star has to take the first a and matching starts over behind it.
const MatchCase kMatches[] = {
    {"*", "", true},
    {"*", "anything", true},
    {"*x", "", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"[^a-c]x", "dx", true},
    {"[^a-c]x", "bx", false},
    {"[a-c]x", "bx", true},
    {"[abc]", "c", true},
    {"[abc]", "d", false},
    {"\\*", "*", true},
    {"\\*", "a", false},
    {"a\\", "a", false}, // a trailing backslash matches nothing
    {"a\\", "a\\", false},
    {"A*", "abc", false},
    {"*-transactions.log", "000000000001-transactions.log", true},
    {"*-transactions.log", "000000000001-transactions.log.1", false},
    {"a**b", "ab", true},
    {"a**", "a", true},
    {"*a*b*c", "xaybzc", true},
    {"*a*b*c", "xaybz", false},
    {"*ab", "aab", true},
    {"*?", "", false},
    {"?*", "a", true},
    {"", "", true},
    {"", "a", false},
    {"abc", "abcd", false},
    {"*.txt", ".txt", true},
    {"[x", "[x", true}, // no class without its closing bracket
};

} // namespace

TEST(QelTextWildcard, MatchesStarsQuestionMarksClassesAndEscapes) {
    for (const auto& c : kMatches)
        EXPECT_EQ(text::wildcardMatch(c.pattern, c.text), c.match)
            << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

namespace {

// Each pattern read with both kinds of sets; the Posix column is what fnmatch without flags
// answers in the C locale.
struct SetsCase {
    const char* pattern;
    const char* text;
    // In the plain reading the first "]" closes the set and a backslash is an ordinary member. So
    // "[a\]b]" is the set of a and backslash followed by the literal text "b]", and it matches
    // "\b]". "[]a]" starts with an empty set, which matches nothing.
    bool plain;
    // In the Posix reading both "!" and "^" negate, and a "]" directly after the opening or the
    // negation is a member. "[^]" therefore has no closing bracket, its "[" is taken literally,
    // and it matches the text "[^]".
    bool posix;
};

// Both readings share the range rules. "[--0]" runs from "-" (0x2D) to "0" (0x30) and so contains
// "/" (0x2F); the reversed "[z-a]" does not match m. In "[a-c-e]" the second "-" follows a
// finished range and is a plain member, so "-" matches and d does not.
const SetsCase kSets[] = {
    {"[^a-c]x", "dx", true, true},
    {"[^a-c]x", "bx", false, false},
    {"[!a-c]x", "dx", false, true}, // "!" negates only in Posix sets
    {"[!a-c]x", "bx", true, false},
    {"[!!]", "!", true, false},
    {"[]a]", "]", false, true}, // a leading "]" is a member only in Posix sets
    {"[]a]", "a", false, true},
    {"[]a]", "a]", false, false},
    {"[]]", "]", false, true},
    {"[!]]", "a", false, true},
    {"[!]]", "]", false, false},
    {"[^]]", "a", false, true},
    {"[^]", "x", true, false}, // Plain: a negated empty set; Posix: no closing "]"
    {"[^]", "[^]", false, true},
    {"[]", "[]", false, true},
    {"[]", "]", false, false},
    {"[!]", "[!]", false, true},
    {"[!]", "!", true, false},
    {"[a\\]b]", "]", false, true}, // a backslash escapes a member only in Posix sets
    {"[a\\]b]", "\\b]", true, false},
    {"[\\!a]", "!", true, true},
    {"[\\!a]", "\\", true, false},
    {"[\\]", "\\", true, false},
    {"[\\]", "[]", false, true},
    {"[\\a-c]", "\\", true, false},
    {"[\\a-c]", "b", true, true},
    {"[a-\\c]", "b", false, true},
    {"[a\\", "[a\\", false, false}, // a trailing backslash matches nothing, in a set or not
    {"[a", "[a", true, true},
    {"[!", "[!", true, true},
    {"[", "[", true, true},
    {"[a-]", "-", true, true},
    {"[-a]", "-", true, true},
    {"[a-c-e]", "-", true, true},
    {"[a-c-e]", "d", false, false},
    {"[--0]", "/", true, true},
    {"[z-a]", "m", false, false},
    {"[*]", "*", true, true},
    {"[?]", "a", false, false},
    {"\\[a]", "[a]", true, true},
    {"*[!a]", "ba", true, false},
    {"*[!a]", "ab", false, true},
};

} // namespace

TEST(QelTextWildcard, ReadsSetsPlainOrAsPosixDoes) {
    for (const auto& c : kSets) {
        // Without a third argument the sets are read the plain way.
        EXPECT_EQ(text::wildcardMatch(c.pattern, c.text), c.plain)
            << "plain pattern '" << c.pattern << "' text '" << c.text << "'";
        EXPECT_EQ(text::wildcardMatch(c.pattern, c.text, text::WildcardSets::Posix), c.posix)
            << "posix pattern '" << c.pattern << "' text '" << c.text << "'";
    }
}

TEST(QelTextWildcard, ManyStarsDoNotBacktrackForEver) {
    // Each "*a" finds its a in many places, but the final b is missing. A matcher that retries
    // every star at every position would try a number of splits that explodes with the number of
    // stars, and this test would show it by not finishing.
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(text::wildcardMatch(pattern, std::string(200, 'a')));
    // The same text with its b must still match, so giving up early is no way out.
    EXPECT_TRUE(text::wildcardMatch(pattern, std::string(200, 'a') + "b"));
}

namespace {

struct TokenCase {
    const char* in;
    char delimiter;
    // A quote of 0 switches quoting off: 'x,y',z is then cut at its first comma into 'x and y',z.
    // With quoting on, the delimiter inside the quotes is skipped, and the quotes stay in the
    // field.
    char quote;
    bool result;
    const char* out;
    // What stays in the text after the call, without the delimiter. "a" and "a," both leave it
    // empty, so the caller cannot tell from it whether a delimiter came last.
    const char* rest;
};

const TokenCase kTokens[] = {
    {"a,b", ',', 0, true, "a", "b"},
    {",b", ',', 0, true, "", "b"},
    {"a", ',', 0, true, "a", ""},
    {"abc", ',', 0, true, "abc", ""},
    {"a,", ',', 0, true, "a", ""},
    {"'x,y',z", ',', '\'', true, "'x,y'", "z"},
    {"'x,y,z", ',', '\'', true, "'x,y,z", ""}, // an open quote runs to the end
    {"a'b,c'd,e", ',', '\'', true, "a'b,c'd", "e"},
    {"'x,y',z", ',', 0, true, "'x", "y',z"},
};

// The mirror case: the field is taken behind the last delimiter outside quotes and the text keeps
// what came before. "a:b:c" gives "c" and keeps "a:b". Without a delimiter the whole text is the
// field, so "1:" gives an empty field but "a" gives "a".
const TokenCase kTokensFromEnd[] = {
    {"1:30", ':', 0, true, "30", "1"},
    {":30", ':', 0, true, "30", ""},
    {"1:", ':', 0, true, "", "1"},
    {"a", ':', 0, true, "a", ""},
    {":", ':', 0, true, "", ""},
    {"a:b:c", ':', 0, true, "c", "a:b"},
    {"a:'b:c'", ':', '\'', true, "'b:c'", "a"},
    {"'a:b'", ':', '\'', true, "'a:b'", ""},
    {":'a:b'", ':', '\'', true, "'a:b'", ""},
};

} // namespace

TEST(QelTextToken, TakesTheFirstFieldOutsideQuotes) {
    for (const auto& c : kTokens) {
        // The preset shows that `out` is really overwritten, also where the field is empty.
        std::string t = c.in, out = "unset";
        EXPECT_EQ(text::token(t, c.delimiter, out, c.quote), c.result) << '"' << c.in << '"';
        EXPECT_EQ(out, c.out) << '"' << c.in << '"';
        EXPECT_EQ(t, c.rest) << '"' << c.in << '"';
    }
}

TEST(QelTextToken, TokenFromEndTakesTheLastField) {
    for (const auto& c : kTokensFromEnd) {
        std::string t = c.in, out = "unset";
        EXPECT_EQ(text::tokenFromEnd(t, c.delimiter, out, c.quote), c.result) << '"' << c.in << '"';
        EXPECT_EQ(out, c.out) << '"' << c.in << '"';
        EXPECT_EQ(t, c.rest) << '"' << c.in << '"';
    }
}

// False means the text is used up, which ends a loop over the fields. An empty field between
// delimiters still gives true, so callers must go by the result and not by an empty `out`.
TEST(QelTextToken, EmptyTextGivesFalseAndLeavesOutAlone) {
    std::string t, out = "kept";
    EXPECT_FALSE(text::token(t, ',', out));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(text::tokenFromEnd(t, ',', out));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(text::tokenBySeparator(t, "::", out));
    EXPECT_EQ(out, "kept");
}

TEST(QelTextToken, BySeparatorSkipsEscapedSeparators) {
    struct Case {
        const char* in;
        const char* separator;
        // An escape of 0 makes the backslash an ordinary character. Otherwise a separator right
        // behind the escape is skipped, and the escape stays in the field. In a\:::b the hit at
        // index 2 follows the backslash, but the one at index 3 follows a colon, so the field is
        // a\: and the rest is b.
        char escape;
        const char* out;
        const char* rest;
    };
    const Case cases[] = {
        {"a::b::c", "::", 0, "a", "b::c"},
        {"a\\::b::c", "::", '\\', "a\\::b", "c"},
        {"a\\::b", "::", '\\', "a\\::b", ""},
        {"::b", "::", '\\', "", "b"},
        {"abc", "::", 0, "abc", ""},
        {"a\\::b", "::", 0, "a\\", "b"},
        {"a\\:::b", "::", '\\', "a\\:", "b"}, // the hit one further on is not escaped
        {"a,b", "", 0, "a,b", ""},            // an empty separator never matches
        {"a,b", nullptr, 0, "a,b", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.in, out;
        EXPECT_TRUE(text::tokenBySeparator(t, c.separator, out, c.escape)) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(t, c.rest) << c.in;
    }
}

TEST(QelTextSplit, AppendsEveryFieldToTheList) {
    // The old entry shows that `split` appends and does not clear the list, hence the `clear`
    // calls between the checks.
    std::vector<std::string> list{"old"};
    text::split("a,,b", list, ',');
    EXPECT_EQ(list, (std::vector<std::string>{"old", "a", "", "b"}));
    list.clear();
    // After "b" the remaining text is empty, so the trailing comma yields no last field, unlike
    // the empty field between two commas above.
    text::split("a,b,", list, ',');
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    list.clear();
    text::split("", list, ',');
    EXPECT_TRUE(list.empty());
    text::split("\"a,b\",c", list, ',', '"');
    EXPECT_EQ(list, (std::vector<std::string>{"\"a,b\"", "c"}));
}

TEST(QelTextSplit, ListItemsTrimsBlanksAndDropsEmptyItemsOnlyWhenAsked) {
    struct Case {
        const char* text;
        // Items are trimmed before they are tested for being empty, so " , " has two empty items
        // and both are dropped. An empty text gives no items even when empty ones are kept.
        bool dropEmpty;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {" a ,\tb\t, c", false, {"a", "b", "c"}},
        {"a, ,b", false, {"a", "", "b"}},
        {"a, ,b", true, {"a", "b"}},
        {" , ", true, {}},
        {"", false, {}},
        {"a b , c", false, {"a b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::listItems(c.text, c.dropEmpty), c.items);
    }
}

TEST(QelTextSplit, SplitPathAtTheLastSlashOrBackslash) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    // Whichever kind of slash comes last decides, and it belongs to neither part. "/file" and
    // "file" therefore give the same result: the directory is empty for both, and the root cannot
    // be told from no directory.
    const Case cases[] = {
        {"C:/dir/file.txt", "C:/dir", "file.txt"},
        {"/file", "", "file"},
        {"dir/", "dir", ""},
        {"file", "", "file"},
        {"a\\b/c\\d", "a\\b/c", "d"},
        {"", "", ""},
        {"/", "", ""},
    };
    for (const auto& c : cases) {
        // Presets that differ from every expected value, so that an output left unwritten would
        // show.
        std::string d = "x", n = "y";
        text::splitPath(c.path, d, n);
        EXPECT_EQ(d, c.directory) << c.path;
        EXPECT_EQ(n, c.name) << c.path;
    }
}

TEST(QelTextReplace, ReplaceChar) {
    EXPECT_EQ(text::replaceChar("a.b.c", '.', "::"), "a::b::c");
    EXPECT_EQ(text::replaceChar("abc", 'x', "y"), "abc");
    // An empty replacement deletes the character.
    EXPECT_EQ(text::replaceChar("..", '.', ""), "");
}

TEST(QelTextReplace, FirstUnescapedIgnoresCaseAndEscapes) {
    struct Case {
        const char* in;
        const char* pattern;
        const char* replacement;
        bool result;
        const char* out;
    };
    // A match behind a backslash is passed over and the search goes on: in the second row $name
    // stays, backslash included, and $NAME is replaced. Two backslashes form a pair of their own,
    // so the match behind them counts. At most one match is replaced, and without one the text
    // stays as it was.
    const Case cases[] = {
        {"Hello $NAME and $name", "$name", "Bob", true, "Hello Bob and $name"},
        {"\\$name $NAME", "$name", "Bob", true, "\\$name Bob"},
        {"\\$name", "$name", "Bob", false, "\\$name"},
        {"ab", "abc", "x", false, "ab"},
        {"xab", "ab", "", true, "x"},
        {"\\\\ab", "ab", "Z", true, "\\\\Z"}, // an escaped backslash does not escape the match
        {"abcab", "cab", "-", true, "ab-"},
        {"xy", "y", "z", true, "xz"},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        EXPECT_EQ(text::replaceFirstUnescaped(t, c.pattern, c.replacement), c.result) << c.in;
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST(QelTextPath, SanitizeRelativePath) {
    struct Case {
        const char* in;
        bool result;
        const char* out;
    };
    // Dots and slashes of both kinds are stripped from the two ends first, then the remainder is
    // judged: it must not be empty or contain "..". "../../etc/x" passes as "etc/x", while
    // "./a..b" is refused for its inner dots. The text is already changed when the answer is
    // false, so callers must check the result.
    const Case cases[] = {
        {"../../etc/x", true, "etc/x"},
        {"a/../b", false, "a/../b"},
        {"...", false, ""},
        {"/abs/path/", true, "abs/path"},
        {"\\\\server\\share.", true, "server\\share"},
        {"", false, ""},
        {"./a..b", false, "a..b"},
        {"file.txt", true, "file.txt"},
    };
    for (const auto& c : cases) {
        std::string p = c.in;
        EXPECT_EQ(text::sanitizeRelativePath(p), c.result) << c.in;
        EXPECT_EQ(p, c.out) << c.in;
    }
}

TEST(QelTextWide, ConvertsUtf8AndUtf16) {
    EXPECT_EQ(text::toWide(""), u"");
    EXPECT_EQ(text::toMultiByte(u""), "");
    // The three characters take two, three and four bytes in UTF-8. The last lies above U+FFFF and
    // becomes a surrogate pair, two code units, in UTF-16.
    EXPECT_EQ(text::toWide("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
              u"caf\u00E9 \u20AC \U0001F600");
    EXPECT_EQ(text::toMultiByte(u"caf\u00E9 \u20AC \U0001F600"),
              "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    // Malformed input does not fail: an invalid byte, or a lone surrogate in the other direction,
    // becomes the replacement character U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(text::toWide("a\xFF"), u"a\uFFFD");
    EXPECT_EQ(text::toMultiByte(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(QelTextWide, WidenGivesOneCodeUnitPerByte) {
    EXPECT_EQ(text::widen("abc"), u"abc");
    EXPECT_EQ(text::widen(""), u"");
    // Both sides are built with an explicit length, since a plain literal would end at the zero
    // byte.
    EXPECT_EQ(text::widen(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    // `widen` does not decode: the two bytes of one UTF-8 character become two units, where
    // `toWide` would give one.
    EXPECT_EQ(text::widen("\xC3\xA9").size(), 2u);
}

TEST(QelTextNamespace, GlobalNameReachesTheModule) {
    std::string s = "  x";
    EXPECT_EQ(::qel_text::trimLeft(s, ' '), 2u);
}
