#include "db/delete_statement.h"

#include <cctype>
#include <cstring>

namespace {

enum class Tok { Ident, Number, String, Hash, Op, Semicolon, End, Bad };

struct Token {
    Tok kind;
    std::string text;  // identifier (as written), number, string contents, hash contents, operator
};

class Lexer {
public:
    explicit Lexer(const std::string& s) : m_s(s) {}

    Token Next() {
        while (m_i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_i]))) ++m_i;
        if (m_i >= m_s.size()) return {Tok::End, {}};
        char c = m_s[m_i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = m_i;
            while (m_i < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '_')) ++m_i;
            return {Tok::Ident, m_s.substr(b, m_i - b)};
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '.') && m_i + 1 < m_s.size() &&
                                                             (std::isdigit(static_cast<unsigned char>(m_s[m_i + 1])) ||
                                                              m_s[m_i + 1] == '.'))) {
            size_t b = m_i++;
            bool dot = c == '.';
            while (m_i < m_s.size()) {
                char d = m_s[m_i];
                if (std::isdigit(static_cast<unsigned char>(d))) {
                    ++m_i;
                } else if (d == '.' && !dot) {
                    dot = true;
                    ++m_i;
                } else {
                    break;
                }
            }
            std::string num = m_s.substr(b, m_i - b);
            if (num == "-" || num == "." || num == "-.") return {Tok::Bad, num};
            return {Tok::Number, num};
        }
        if (c == '\'') {
            std::string out;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size()) return {Tok::Bad, "unterminated text"};
                if (m_s[m_i] == '\'') {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == '\'') {
                        out += '\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    return {Tok::String, out};
                }
                out += m_s[m_i++];
            }
        }
        if (c == '#') {
            size_t e = m_s.find('#', m_i + 1);
            if (e == std::string::npos) return {Tok::Bad, "unterminated date"};
            std::string out = m_s.substr(m_i + 1, e - m_i - 1);
            m_i = e + 1;
            return {Tok::Hash, out};
        }
        if (c == ';') {
            ++m_i;
            return {Tok::Semicolon, ";"};
        }
        static const char* ops[] = {"<=", ">=", "<>", "!=", "=", "<", ">"};
        for (const char* op : ops) {
            if (m_s.compare(m_i, std::strlen(op), op) == 0) {
                m_i += std::strlen(op);
                return {Tok::Op, op};
            }
        }
        return {Tok::Bad, std::string(1, c)};
    }

private:
    const std::string& m_s;
    size_t m_i = 0;
};

bool IsKeyword(const Token& t, const char* word) { return t.kind == Tok::Ident && ToUpper(t.text) == word; }

int MonthIndex(const std::string& name) {
    static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::string u = ToUpper(name);
    for (int i = 0; i < 12; ++i)
        if (u == months[i]) return i + 1;
    return 0;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

bool ParseDateLiteral(const std::string& text, TIMESTAMP_STRUCT& ts) {
    std::string t = Trim(text);
    std::string day, month, year;
    size_t comma = t.find(',');
    if (comma != std::string::npos) {  // "Jan 05, 2020"
        size_t blank = t.find(' ');
        if (blank == std::string::npos || blank > comma) return false;
        month = t.substr(0, blank);
        day = Trim(t.substr(blank + 1, comma - blank - 1));
        year = Trim(t.substr(comma + 1));
    } else {  // "05-Jan-2020"
        size_t d1 = t.find('-');
        size_t d2 = d1 == std::string::npos ? d1 : t.find('-', d1 + 1);
        if (d2 == std::string::npos) return false;
        day = Trim(t.substr(0, d1));
        month = t.substr(d1 + 1, d2 - d1 - 1);
        year = Trim(t.substr(d2 + 1));
    }
    int m = MonthIndex(month);
    if (!m || !AllDigits(day) || !AllDigits(year)) return false;
    int d = std::stoi(day), y = std::stoi(year);
    if (d < 1 || d > 31 || y < 1) return false;
    ts = TIMESTAMP_STRUCT{};
    ts.year = static_cast<SQLSMALLINT>(y);
    ts.month = static_cast<SQLUSMALLINT>(m);
    ts.day = static_cast<SQLUSMALLINT>(d);
    return true;
}

SafeDelete ParseDeleteStatement(const std::string& statement, const std::set<std::string>& allowedTables,
                                const std::string& targetTable, const CDialect& dialect) {
    SafeDelete out;
    auto refuse = [&](const std::string& why) {
        out = SafeDelete{};
        out.error = "Refused delete statement: " + statement + " (" + why + ")";
        return out;
    };
    Lexer lex(statement);
    Token t = lex.Next();
    if (!IsKeyword(t, "DELETE")) return refuse("not a DELETE");
    if (!IsKeyword(t = lex.Next(), "FROM")) return refuse("FROM expected");
    t = lex.Next();
    if (t.kind != Tok::Ident) return refuse("table expected");
    std::string table = ToUpper(t.text);
    if (!allowedTables.count(table)) return refuse("table " + t.text + " is not the section's table");
    out.sql = "DELETE FROM " + targetTable;

    // The value of one literal; dates bind as timestamps where the column holds dates.
    auto literal = [&](const Token& v, const std::string& column, SqlValue& value) -> bool {
        TIMESTAMP_STRUCT ts{};
        switch (v.kind) {
        case Tok::Number: value = SqlValue::MakeNumber(v.text); return true;
        case Tok::Hash:
            if (!ParseDateLiteral(v.text, ts)) return false;
            value = SqlValue::MakeTimestamp(ts);
            return true;
        case Tok::String:
            if (Contains(ToUpper(column), "DATE") && ParseDateLiteral(v.text, ts))
                value = SqlValue::MakeTimestamp(ts);
            else
                value = SqlValue::MakeText(v.text);
            return true;
        default: return false;
        }
    };

    t = lex.Next();
    if (t.kind == Tok::Semicolon) t = lex.Next();
    if (t.kind == Tok::End) return out.ok = true, out;
    if (!IsKeyword(t, "WHERE")) return refuse("WHERE expected");
    std::string where;
    for (;;) {
        Token col = lex.Next();
        if (col.kind != Tok::Ident || IsKeyword(col, "NOT") || IsKeyword(col, "SELECT") || IsKeyword(col, "EXISTS"))
            return refuse("column expected");
        Token op = lex.Next();
        std::string cond = SqlIdentifier(col.text, dialect);
        if (IsKeyword(op, "BETWEEN")) {
            SqlValue lo, hi;
            if (!literal(lex.Next(), col.text, lo)) return refuse("literal expected");
            if (!IsKeyword(lex.Next(), "AND")) return refuse("AND expected in BETWEEN");
            if (!literal(lex.Next(), col.text, hi)) return refuse("literal expected");
            cond += " BETWEEN ? AND ?";
            out.params.push_back(lo);
            out.params.push_back(hi);
        } else if (op.kind == Tok::Op && op.text != "!=") {
            SqlValue v;
            if (!literal(lex.Next(), col.text, v)) return refuse("literal expected");
            cond += " " + op.text + " ?";
            out.params.push_back(v);
        } else {
            return refuse("comparison expected");
        }
        where += where.empty() ? cond : " AND " + cond;
        t = lex.Next();
        if (IsKeyword(t, "AND")) continue;
        if (t.kind == Tok::Semicolon) t = lex.Next();
        if (t.kind != Tok::End) return refuse("unexpected " + (t.text.empty() ? std::string("text") : t.text));
        break;
    }
    out.sql += " WHERE " + where;
    out.ok = true;
    return out;
}
