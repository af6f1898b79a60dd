// host/db/CFbScript.cpp
#include "host/db/CFbScript.h"

#include "class_a/standard/CException.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbTransaction.h"

#include <cctype>
#include <sstream>

namespace qel::host {

namespace {

// Splits a schema script into statements and runs them in order. One scan builds two versions of
// the current piece: the text as written, and a version with each comment turned into a blank. At
// a terminator the second version decides whether the piece is empty, a SET TERM or a COMMIT;
// otherwise the first is trimmed and kept. Execution stops at the first statement that fails, and
// those before it stay committed.
std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Reading word by word also folds line breaks and repeated blanks, so "commit", a line break and
// "work" become "COMMIT WORK" and compare equal to the fixed text.
std::string upperWords(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    std::string out;
    while (in >> word) {
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += out.empty() ? word : " " + word;
    }
    return out;
}

// "SET TERM <new>" with the old terminator already cut off; empty when it is none.
std::string newTerminator(const std::string& statement) {
    std::istringstream in(statement);
    std::string set, term, value;
    in >> set >> term >> value;
    if (upperWords(set) != "SET" || upperWords(term) != "TERM")
        return std::string();
    return value;
}

} // namespace

std::vector<std::string> CFbScript::statements(const std::string& text) {
    std::vector<std::string> out;
    std::string terminator = ";";
    std::string current;
    // The statement without its comments, for telling commands and empty pieces apart.
    std::string code;
    size_t i = 0;
    const auto finish = [&]() {
        const std::string statement = trimmed(current);
        const std::string words = upperWords(code);
        // Both buffers are emptied before the early returns, so a dropped piece cannot leak into
        // the next statement.
        current.clear();
        code.clear();
        // A piece of nothing but comments and white space ends here, for example a closing remark
        // after the last terminator.
        if (words.empty())
            return;
        // With ";" in force, "SET TERM ^ ;" arrives as "SET TERM ^" and makes "^" the terminator.
        // Later "SET TERM ; ^" is cut at "^" and brings ";" back.
        if (const std::string next = newTerminator(words); !next.empty()) {
            terminator = next;
            return;
        }
        // run() commits after each statement itself, so the script's own commits have nothing left
        // to do.
        if (words == "COMMIT" || words == "COMMIT WORK")
            return;
        out.push_back(statement);
    };
    while (i < text.size()) {
        const char c = text[i];
        // Comments are recognised before quotes and terminators, so an apostrophe or ";" inside
        // one neither opens a quoted text nor ends the statement.
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string::npos ? text.size() : end;
            current.append(text, i, stop - i);
            code += ' ';
            i = stop;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            current.append(text, i, stop - i);
            code += ' ';
            i = stop;
            continue;
        }
        if (c == '\'' || c == '"') {
            // A doubled quote inside the text is part of it.
            size_t end = i + 1;
            // In 'it''s' the pair in the middle is stepped over and the scan stops at the last
            // quote. A terminator inside the quotes is therefore never seen as one.
            while (end < text.size()) {
                if (text[end] == c && end + 1 < text.size() && text[end + 1] == c) {
                    end += 2;
                    continue;
                }
                if (text[end] == c)
                    break;
                ++end;
            }
            const size_t stop = end < text.size() ? end + 1 : text.size();
            current.append(text, i, stop - i);
            code.append(text, i, stop - i);
            i = stop;
            continue;
        }
        if (text.compare(i, terminator.size(), terminator) == 0) {
            finish();
            i += terminator.size();
            continue;
        }
        current += c;
        code += c;
        ++i;
    }
    // The last statement needs no terminator; whatever is left at the end of the text goes through
    // the same tests.
    finish();
    return out;
}

void CFbScript::run(CFbAttachment& attachment, const std::string& text, const std::string& name) {
    // Counts the statements kept by statements(), so SET TERM, COMMIT and comment-only pieces do
    // not add to the number shown in a failure.
    uint32_t number = 0;
    for (const std::string& statement : statements(text)) {
        ++number;
        try {
            // Committing each statement makes a table created by one available to the next, which
            // may fill it or refer to it.
            auto transaction = attachment.begin(CFbAttachment::Access::Write);
            attachment.execute(*transaction, statement);
            transaction->commit();
        } catch (CException& e) {
            throwException<CException>(QEL_SITE, "static", "CFbScript::run",
                                       CMessage("Cannot run statement %1 of schema script '%2'.")
                                           << number << name,
                                       e.reason());
        }
    }
}

} // namespace qel::host
