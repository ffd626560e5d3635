/*
 * Checks a table section's delete statement token by token and rebuilds it for the target table,
 * with every literal replaced by a "?" marker. The Lexer walks the statement once and hands
 * ParseDeleteStatement identifiers, numbers, quoted texts, #-delimited dates, comparison operators
 * and semicolons; a Bad token carries either the offending character or a fixed reason.
 * ParseDeleteStatement asks for tokens in order and refuses at the first one that does not fit,
 * returning a SafeDelete whose params line up with the markers. ParseDateLiteral serves both the #
 * dates and quoted texts compared with date columns.
 */
#include "db/delete_statement.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// End comes only once the input is used up; no grammar rule accepts a Bad token, so one always
// ends in a refusal.
enum class Tok { Ident, Number, String, Hash, Op, Semicolon, End, Bad };

// A token's text views the statement, so no token copies it; a text literal with doubled quotes is
// unquoted into the lexer and lives there until the next token.
struct Token {
    Tok kind;
    std::string_view text;  // identifier (as written), number, string contents, hash contents, operator
};

// Widens a char for the <cctype> calls, which take only unsigned char values or EOF; a negative
// char would be outside their range.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The scans stop at the string's terminating zero (no character class holds it) and check for the
// end only once they stop: a zero inside the statement is a character like any other.
class Lexer {
public:
    // Keeps a pointer into s, so the string must outlive the lexer and stay unchanged; m_n does
    // not count the terminating zero.
    explicit Lexer(const std::string& s) : m_s(s.c_str()), m_n(s.size()) {}

    Token Next() {
        while (std::isspace(Byte(m_s[m_i]))) ++m_i;
        if (m_i >= m_n) return {Tok::End, {}};
        const char c = m_s[m_i];
        // Since m_i < m_n here, m_i + 1 is at most the terminator's index, so at the end of the
        // text next is that zero.
        const char next = m_s[m_i + 1];
        if (std::isalpha(Byte(c)) || c == '_') {
            const size_t b = m_i;
            while (std::isalnum(Byte(m_s[m_i])) || m_s[m_i] == '_') ++m_i;
            return {Tok::Ident, View(b, m_i)};
        }
        // A sign or a dot opens a number only before a digit or a dot: "-5", ".5" and "-.5" are
        // numbers, while a lone "-" falls through to the operator check and comes back Bad.
        if (std::isdigit(Byte(c)) || ((c == '-' || c == '.') && (std::isdigit(Byte(next)) || next == '.'))) return Number();
        if (c == '\'') return Text();
        if (c == '#') {
            // Searches only the bytes before m_n, so a zero inside the statement does not end the
            // date; the token's text leaves out both # signs.
            const char* e = static_cast<const char*>(std::memchr(m_s + m_i + 1, '#', m_n - m_i - 1));
            if (!e) return {Tok::Bad, "unterminated date"};
            const Token t{Tok::Hash, View(m_i + 1, e - m_s)};
            m_i = e - m_s + 1;
            return t;
        }
        if (c == ';') {
            ++m_i;
            return {Tok::Semicolon, ";"};
        }
        // "<=", ">=", "<>", "!=", then "=", "<", ">".
        size_t length = 0;
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "="; a
        // lone "!" gets no length and is returned Bad.
        if ((c == '<' && (next == '=' || next == '>')) || ((c == '>' || c == '!') && next == '='))
            length = 2;
        else if (c == '=' || c == '<' || c == '>')
            length = 1;
        if (!length) return {Tok::Bad, View(m_i, m_i + 1)};
        const Token t{Tok::Op, View(m_i, m_i + length)};
        m_i += length;
        return t;
    }

private:
    std::string_view View(size_t from, size_t to) const { return {m_s + from, to - from}; }

    // Takes the first character whatever it is (digit, sign or dot), then digits with at most one
    // dot, so "1.2.3" yields "1.2" and leaves ".3" for the next token.
    Token Number() {
        const size_t b = m_i++;
        bool dot = m_s[b] == '.';
        for (;; ++m_i) {
            const char d = m_s[m_i];
            if (d == '.' && !dot)
                dot = true;
            else if (!std::isdigit(Byte(d)))
                break;
        }
        const std::string_view num = View(b, m_i);
        // What is left when the lookahead let a sign or a dot in but no digit followed: ".." gives
        // ".", and "-.." gives "-.".
        if (num == "-" || num == "." || num == "-.") return {Tok::Bad, num};
        return {Tok::Number, num};
    }

    // '...' with '' standing for one quote.
    Token Text() {
        // from marks the start of the part not yet copied; a text without doubled quotes comes
        // back as a view of the statement, and m_text stays unused.
        size_t from = ++m_i;
        bool doubled = false;
        m_text.clear();
        for (;;) {
            const char* q = static_cast<const char*>(std::memchr(m_s + m_i, '\'', m_n - m_i));
            if (!q) {
                // Moving to the end makes the following Next return End.
                m_i = m_n;
                return {Tok::Bad, "unterminated text"};
            }
            const size_t at = q - m_s;
            // A quote followed by another quote is one literal quote: the part up to and including
            // the first is appended and the scan resumes after the second, so 'O''Hara' builds
            // "O'" and then "Hara".
            if (at + 1 < m_n && q[1] == '\'') {
                m_text.append(m_s + from, at + 1 - from);
                m_i = from = at + 2;
                doubled = true;
                continue;
            }
            m_i = at + 1;
            if (!doubled) return {Tok::String, View(from, at)};
            m_text.append(m_s + from, at - from);
            // This view points into m_text, which the next text literal clears, so the caller has
            // to copy it before asking for another token.
            return {Tok::String, m_text};
        }
    }

    const char* m_s;  // zero-terminated
    size_t m_n;
    size_t m_i = 0;
    std::string m_text;
};

// Letters compare as ToUpper compares them.
bool SameUpper(std::string_view text, std::string_view upper) {
    // Different lengths never match, so a keyword never matches a longer identifier such as
    // DELETED; upper is compared as given and has to be written in upper case.
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<char>(std::toupper(Byte(text[i]))) != upper[i]) return false;
    return true;
}

// Only identifiers count, so a quoted 'DELETE' or a # date is never taken for a keyword.
bool IsKeyword(const Token& t, std::string_view word) { return t.kind == Tok::Ident && SameUpper(t.text, word); }

// Case-insensitive substring test at every start position; "REPORT_DATE" contains "DATE" at index
// 7.
bool ContainsUpper(std::string_view text, std::string_view upper) {
    for (size_t i = 0; i + upper.size() <= text.size(); ++i)
        if (SameUpper({text.data() + i, upper.size()}, upper)) return true;
    return false;
}

// Only the exact three-letter abbreviation matches, in any case, so "January" gives 0; the answers
// run from 1 for JAN to 12 for DEC.
int MonthIndex(std::string_view name) {
    static constexpr std::string_view months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
        if (SameUpper(name, months[i])) return i + 1;
    return 0;
}

// Strips blanks only, not tabs; an empty or all-blank view gives an empty one.
std::string_view Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The value of one to four digits; -1 for anything else.
int SmallNumber(std::string_view s) {
    // Four digits at most keep the value at or below 9999, which fits SQLSMALLINT; a sign, an
    // inner blank or an empty part gives -1.
    if (s.empty() || s.size() > 4) return -1;
    int n = 0;
    for (char c : s) {
        if (!std::isdigit(Byte(c))) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

// A comma chooses the month-name form, and otherwise two dashes are needed: "Jan 05, 2020" splits
// at the first blank (3) and the comma (6) into "Jan", "05", "2020"; "05-Jan-2020" splits at the
// dashes into "05", "Jan", "2020".
bool ParseDateLiteral(std::string_view text, TIMESTAMP_STRUCT& ts) {
    const std::string_view t = Trim(text);
    std::string_view day, month, year;
    const size_t comma = t.find(',');
    if (comma != std::string_view::npos) {  // "Jan 05, 2020"
        const size_t blank = t.find(' ');
        // The month has to come before the comma: in "05, Jan 2020" the first blank follows the
        // comma, so the text is refused.
        if (blank == std::string_view::npos || blank > comma) return false;
        month = t.substr(0, blank);
        day = Trim(t.substr(blank + 1, comma - blank - 1));
        year = Trim(t.substr(comma + 1));
    } else {  // "05-Jan-2020"
        const size_t d1 = t.find('-');
        // Without a first dash d2 stays npos, so one test covers both no dash and a single dash.
        const size_t d2 = d1 == std::string_view::npos ? d1 : t.find('-', d1 + 1);
        if (d2 == std::string_view::npos) return false;
        day = Trim(t.substr(0, d1));
        // The month part is not trimmed, so "05 - Jan - 2020" fails at MonthIndex because " Jan "
        // has five characters.
        month = t.substr(d1 + 1, d2 - d1 - 1);
        year = Trim(t.substr(d2 + 1));
    }
    const int m = MonthIndex(month), d = SmallNumber(day), y = SmallNumber(year);
    // The day is checked only against 1 to 31 and the year against 1 to 9999; ts is written only
    // after every check passes, with its time parts zeroed.
    if (!m || d < 1 || d > 31 || y < 1) return false;
    ts = TIMESTAMP_STRUCT{};
    ts.year = static_cast<SQLSMALLINT>(y);
    ts.month = static_cast<SQLUSMALLINT>(m);
    ts.day = static_cast<SQLUSMALLINT>(d);
    return true;
}

// Whatever table name the statement carries, the rebuilt text names targetTable; only column
// names, passed through SqlIdentifier, and operators come over from the statement, and each
// literal goes to params.
SafeDelete ParseDeleteStatement(const std::string& statement, const std::set<std::string>& allowedTables,
                                const std::string& targetTable, const CDialect& dialect) {
    auto refuse = [&](std::string_view why, std::string_view what = {}) {
        static constexpr std::string_view head = "Refused delete statement: ";
        SafeDelete refused;
        refused.error.reserve(head.size() + statement.size() + why.size() + what.size() + 3);
        // refuse("table X", " is not the section's table") gives "Refused delete statement:
        // <statement> (table X is not the section's table)"; the reserve covers " (" and ")".
        refused.error.append(head).append(statement).append(" (").append(why).append(what).append(")");
        return refused;
    };
    Lexer lex(statement);
    Token t = lex.Next();
    if (!IsKeyword(t, "DELETE")) return refuse("not a DELETE");
    if (!IsKeyword(t = lex.Next(), "FROM")) return refuse("FROM expected");
    t = lex.Next();
    if (t.kind != Tok::Ident) return refuse("table expected");
    // allowedTables holds upper-case names, so the name is upper-cased first: "delete from wells"
    // matches an entry "WELLS".
    if (!allowedTables.count(ToUpper(std::string(t.text))))
        return refuse("table " + std::string(t.text), " is not the section's table");
    SafeDelete out;
    out.sql.append("DELETE FROM ").append(targetTable);

    // The value of one literal; dates bind as timestamps where the column holds dates.
    auto literal = [&](const Token& v, std::string_view column, SqlValue& value) -> bool {
        TIMESTAMP_STRUCT ts{};
        switch (v.kind) {
        // A number keeps its text as written, sign included, such as "-5.0".
        case Tok::Number: value = SqlValue::MakeNumber(std::string(v.text)); return true;
        case Tok::Hash:
            // A # literal has to be a date; anything else between # signs refuses the statement.
            if (!ParseDateLiteral(v.text, ts)) return false;
            value = SqlValue::MakeTimestamp(ts);
            return true;
        case Tok::String:
            // A quoted text becomes a timestamp only when the column's name contains DATE and the
            // text parses: REPORT_DATE = 'Jan 05, 2020' binds a timestamp, while NAME = 'Jan 05,
            // 2020' binds text.
            if (ContainsUpper(column, "DATE") && ParseDateLiteral(v.text, ts))
                value = SqlValue::MakeTimestamp(ts);
            else
                value = SqlValue::MakeText(std::string(v.text));
            return true;
        // Identifiers, operators and Bad tokens are no values, so a column on the right-hand side
        // is refused.
        default: return false;
        }
    };

    t = lex.Next();
    // A bare "DELETE FROM t" or "DELETE FROM t;" is accepted with no WHERE and no params, leaving
    // sql as "DELETE FROM " followed by targetTable.
    if (t.kind == Tok::Semicolon) t = lex.Next();
    if (t.kind == Tok::End) {
        out.ok = true;
        return out;
    }
    if (!IsKeyword(t, "WHERE")) return refuse("WHERE expected");
    out.params.reserve(4);
    // The first condition is joined with " WHERE " and each later one with " AND "; OR has no
    // place in this grammar and ends in the "unexpected" refusal.
    for (const char* joint = " WHERE ";; joint = " AND ") {
        const Token col = lex.Next();
        // NOT, SELECT and EXISTS are identifiers to the lexer, so they are turned away here
        // instead of being read as a column name.
        if (col.kind != Tok::Ident || IsKeyword(col, "NOT") || IsKeyword(col, "SELECT") || IsKeyword(col, "EXISTS"))
            return refuse("column expected");
        const Token op = lex.Next();
        out.sql.append(joint).append(SqlIdentifier(std::string(col.text), dialect));
        if (IsKeyword(op, "BETWEEN")) {
            SqlValue lo, hi;
            if (!literal(lex.Next(), col.text, lo)) return refuse("literal expected");
            if (!IsKeyword(lex.Next(), "AND")) return refuse("AND expected in BETWEEN");
            if (!literal(lex.Next(), col.text, hi)) return refuse("literal expected");
            out.sql.append(" BETWEEN ? AND ?");
            out.params.push_back(std::move(lo));
            out.params.push_back(std::move(hi));
        } else if (op.kind == Tok::Op && op.text != "!=") {
            SqlValue v;
            if (!literal(lex.Next(), col.text, v)) return refuse("literal expected");
            out.sql.append(" ").append(op.text).append(" ?");
            out.params.push_back(std::move(v));
        } else {
            return refuse("comparison expected");
        }
        t = lex.Next();
        if (IsKeyword(t, "AND")) continue;
        if (t.kind == Tok::Semicolon) t = lex.Next();
        // The "unexpected" refusal names the stray token; an empty one, as from '' or ##, is shown
        // as "text".
        if (t.kind != Tok::End) return refuse("unexpected ", t.text.empty() ? "text" : t.text);
        break;
    }
    out.ok = true;
    return out;
}
