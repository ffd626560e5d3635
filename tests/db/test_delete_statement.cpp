// The guard over a section's delete statement: which statements run, the SQL they run as on each
// database, and the values they bind.
#include "db/delete_statement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

// A bound value as one word: its kind, then its text or date.
std::string Show(const SqlValue& v) {
    // Renders a bound value as one word, so a row's expected values fit in a single string.
    // Numbers keep their source text, so "007" and "2." come back unchanged. The time parts of a
    // timestamp are not zero-padded, so midnight reads "0:0:0.0".
    char date[64];
    switch (v.kind) {
    case SqlValue::Text: return "T:" + v.text;
    case SqlValue::Number: return "N:" + v.text;
    case SqlValue::Timestamp:
        // The fraction is cast to unsigned so that it matches %u.
        std::snprintf(date, sizeof date, "D:%04d-%02u-%02u %u:%u:%u.%u", v.ts.year, v.ts.month, v.ts.day, v.ts.hour,
                      v.ts.minute, v.ts.second, static_cast<unsigned>(v.ts.fraction));
        return date;
    case SqlValue::Null: return "NULL";
    default: return "?";
    }
}

// Joins the rendered values with " | ", giving "" for no values. Every word has a prefix, so an
// empty text still shows as "T:" and its separator is kept, as in "T:' | T: | T:a''b".
std::string Show(const std::vector<SqlValue>& params) {
    std::string out;
    for (const auto& v : params) out += (out.empty() ? "" : " | ") + Show(v);
    return out;
}

// Both TQ_X and TQ_X_OLD count as the section's table, and either one is rewritten to TQ_TARGET.
SafeDelete Parse(const std::string& statement, Backend backend) {
    return ParseDeleteStatement(statement, {"TQ_X", "TQ_X_OLD"}, "TQ_TARGET", CDialect::Of(backend));
}

// One statement that must pass, with the SQL it becomes on each backend and its values as Show
// renders them.
struct Accepted {
    const char* statement;
    const char* sqliteSql;
    const char* pgSql;  // null: as on SQLite
    const char* params;
};

// Keyword and table case, whitespace and one trailing semicolon are normalised away. Each literal
// becomes a ? with its value bound. Doubled quotes are unescaped, so "'O''Brien'' OR ''1''=''1'"
// binds as one text value and never runs as a condition. Quoted text is bound as a date for
// REPORT_DATE and reportDate, but stays text for REMARK and for 'soon'. A #...# literal is always
// bound as a date. The two backends differ only in the last row, where Order is quoted as "Order"
// on SQLite and "order" on PostgreSQL.
const Accepted kAccepted[] = {
    {"DELETE FROM TQ_X", "DELETE FROM TQ_TARGET", nullptr, ""},
    {"delete from tq_x;", "DELETE FROM TQ_TARGET", nullptr, ""},
    {"  DELETE\tFROM\nTQ_X_OLD  ", "DELETE FROM TQ_TARGET", nullptr, ""},
    {"DELETE FROM TQ_X_OLD WHERE UWI = 'W1'", "DELETE FROM TQ_TARGET WHERE UWI = ?", nullptr, "T:W1"},
    {"DELETE FROM TQ_X WHERE UWI='O''Brien'' OR ''1''=''1' AND ID >= 1",
     "DELETE FROM TQ_TARGET WHERE UWI = ? AND ID >= ?", nullptr, "T:O'Brien' OR '1'='1 | N:1"},
    {"DELETE FROM TQ_X WHERE UWI = '''' AND REMARK = '' AND R2 = 'a''''b'",
     "DELETE FROM TQ_TARGET WHERE UWI = ? AND REMARK = ? AND R2 = ?", nullptr, "T:' | T: | T:a''b"},
    {"DELETE FROM TQ_X WHERE ID <> -1.5 AND ID < .5 AND ID > 2. AND ID <= 3 AND ID >= -.25 AND ID = 007",
     "DELETE FROM TQ_TARGET WHERE ID <> ? AND ID < ? AND ID > ? AND ID <= ? AND ID >= ? AND ID = ?", nullptr,
     "N:-1.5 | N:.5 | N:2. | N:3 | N:-.25 | N:007"},
    {"DELETE FROM TQ_X WHERE ID=1;", "DELETE FROM TQ_TARGET WHERE ID = ?", nullptr, "N:1"},
    {"DELETE FROM TQ_X WHERE REPORT_DATE BETWEEN 'Jan 05, 2020' AND '01-Feb-2020'",
     "DELETE FROM TQ_TARGET WHERE REPORT_DATE BETWEEN ? AND ?", nullptr,
     "D:2020-01-05 0:0:0.0 | D:2020-02-01 0:0:0.0"},
    {"DELETE FROM TQ_X WHERE id between 1 and 'b'", "DELETE FROM TQ_TARGET WHERE id BETWEEN ? AND ?", nullptr,
     "N:1 | T:b"},
    {"DELETE FROM TQ_X WHERE REMARK = 'Jan 05, 2020'", "DELETE FROM TQ_TARGET WHERE REMARK = ?", nullptr,
     "T:Jan 05, 2020"},
    {"DELETE FROM TQ_X WHERE reportDate = '5-mar-1999' AND UpDated = 'soon'",
     "DELETE FROM TQ_TARGET WHERE reportDate = ? AND UpDated = ?", nullptr, "D:1999-03-05 0:0:0.0 | T:soon"},
    {"DELETE FROM TQ_X WHERE REMARK >= # Jan 5 , 2020 # AND UWI = 'ACME #3'",
     "DELETE FROM TQ_TARGET WHERE REMARK >= ? AND UWI = ?", nullptr, "D:2020-01-05 0:0:0.0 | T:ACME #3"},
    {"DELETE FROM TQ_X WHERE Order = 2 AND user = 'u'", "DELETE FROM TQ_TARGET WHERE \"Order\" = ? AND \"user\" = ?",
     "DELETE FROM TQ_TARGET WHERE \"order\" = ? AND \"user\" = ?", "N:2 | T:u"},
};

// Each row is parsed for both backends. ASSERT_TRUE returns from the whole test, so the first
// refused row hides the rows after it.
TEST(DeleteStatementTest, AcceptedStatementsRunAsPlainDeletesWithBoundValues) {
    for (const auto& c : kAccepted) {
        SCOPED_TRACE(c.statement);
        const SafeDelete lite = Parse(c.statement, Backend::SQLite);
        ASSERT_TRUE(lite.ok) << lite.error;
        EXPECT_EQ(lite.sql, c.sqliteSql);
        EXPECT_EQ(Show(lite.params), c.params);
        EXPECT_EQ(lite.error, "");
        const SafeDelete pg = Parse(c.statement, Backend::PostgreSQL);
        ASSERT_TRUE(pg.ok) << pg.error;
        EXPECT_EQ(pg.sql, c.pgSql ? c.pgSql : c.sqliteSql);
        EXPECT_EQ(Show(pg.params), c.params);
    }
}

// why is the reason that appears in parentheses after the full statement in the error.
struct Refused {
    const char* statement;
    const char* why;
};

// Each row gives the first reason the parser stops. Keywords match only as whole words
// ("DELETED"), and NOT, IN, !=, OR, comments and a second statement are all refused. A leftover
// token is shown by its content: an empty quote reads as "text", 'it''s' reads as it's, and in
// 1.2.3 the number ends after 1.2, leaving ".3".
const Refused kRefused[] = {
    {"", "not a DELETE"},
    {"SELECT 1", "not a DELETE"},
    {"DELETED FROM TQ_X", "not a DELETE"},
    {"DELETE TQ_X", "FROM expected"},
    {"DELETE FROM 'TQ_X'", "table expected"},
    {"DELETE FROM", "table expected"},
    {"DELETE FROM tq_other", "table tq_other is not the section's table"},
    {"DELETE FROM TQ_X ORDER BY UWI", "WHERE expected"},
    {"DELETE FROM TQ_X; DELETE FROM TQ_OTHER", "WHERE expected"},
    {"DELETE FROM TQ_X WHERE", "column expected"},
    {"DELETE FROM TQ_X WHERE NOT UWI = 'W1'", "column expected"},
    {"DELETE FROM TQ_X WHERE exists = 1", "column expected"},
    {"DELETE FROM TQ_X WHERE Select = 1", "column expected"},
    {"DELETE FROM TQ_X WHERE _A1 = 1 AND Order = 2 AND \"x\" = 3", "column expected"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' AND", "column expected"},
    {"DELETE FROM TQ_X WHERE UWI IN (SELECT UWI FROM TQ_OTHER)", "comparison expected"},
    {"DELETE FROM TQ_X WHERE UWI != 'W1'", "comparison expected"},
    {"DELETE FROM TQ_X WHERE UWI", "comparison expected"},
    {"DELETE FROM TQ_X WHERE UWI = UWI", "literal expected"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1", "literal expected"},
    {"DELETE FROM TQ_X WHERE ID = -", "literal expected"},
    {"DELETE FROM TQ_X WHERE ID = -.", "literal expected"},
    {"DELETE FROM TQ_X WHERE ID = .", "literal expected"},
    {"DELETE FROM TQ_X WHERE REPORT_DATE = #Jan 05, 2020", "literal expected"},
    {"DELETE FROM TQ_X WHERE REPORT_DATE = #not a date#", "literal expected"},
    {"DELETE FROM TQ_X WHERE ID BETWEEN 1 OR 2", "AND expected in BETWEEN"},
    {"DELETE FROM TQ_X WHERE ID BETWEEN 1 AND", "literal expected"},
    {"DELETE FROM TQ_X WHERE ID BETWEEN AND 2", "literal expected"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' OR 1 = 1", "unexpected OR"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' -- trailing", "unexpected -"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' /* c */", "unexpected /"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' ''", "unexpected text"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' 'it''s'", "unexpected it's"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1' #Jan 05, 2020#", "unexpected Jan 05, 2020"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1';;", "unexpected ;"},
    {"DELETE FROM TQ_X WHERE UWI = 'W1'; DELETE FROM TQ_OTHER", "unexpected DELETE"},
    {"DELETE FROM TQ_X WHERE ID = 1.2.3", "unexpected .3"},
    {"DELETE FROM TQ_X WHERE ID = 1 <", "unexpected <"},
    {"DELETE FROM TQ_X WHERE ID = 1 'x", "unexpected unterminated text"},
    {"DELETE FROM TQ_X WHERE ID = 1 #x", "unexpected unterminated date"},
    {"DELETE FROM TQ_X WHERE ID = 1 -", "unexpected -"},
    {"DELETE FROM TQ_X WHERE ID = 1 -.", "unexpected -."},
};

// A refusal is the same on both backends and leaves no SQL and no values behind, so a caller can't
// run part of a refused statement.
TEST(DeleteStatementTest, OtherStatementsAreRefusedSayingWhy) {
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.statement);
        for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
            const SafeDelete del = Parse(c.statement, backend);
            EXPECT_FALSE(del.ok);
            EXPECT_EQ(del.error, std::string("Refused delete statement: ") + c.statement + " (" + c.why + ")");
            EXPECT_EQ(del.sql, "");
            EXPECT_TRUE(del.params.empty());
        }
    }
}

TEST(DeleteStatementTest, TextWithNulBytesIsReadToItsEnd) {
    // The whole literal, its own terminating zero left out.
    auto bytes = [](const auto& literal) { return std::string(literal, sizeof literal - 1); };
    // The literal's length comes from its array size, so the \0 stays inside the string. Inside
    // quotes the NUL is kept as part of the value, and "a\0b" binds as three bytes.
    const SafeDelete del = Parse(bytes("DELETE FROM TQ_X WHERE UWI = 'a\0b'"), Backend::SQLite);
    ASSERT_TRUE(del.ok) << del.error;
    ASSERT_EQ(del.params.size(), 1u);
    EXPECT_EQ(del.params[0].text, bytes("a\0b"));
    // Outside quotes a NUL ends a word. After the statement it is a leftover token; after the
    // table name it stands where WHERE should be; inside a column name it cuts the name before the
    // comparison.
    const std::pair<std::string, std::string> refused[] = {
        {bytes("DELETE FROM TQ_X WHERE UWI = 'W1'\0"), "unexpected " + bytes("\0")},
        {bytes("DELETE FROM TQ_X\0 WHERE UWI = 'W1'"), "WHERE expected"},
        {bytes("DELETE FROM TQ_X WHERE U\0WI = 'W1'"), "comparison expected"},
    };
    // The error repeats the raw statement, NUL bytes included.
    for (const auto& [statement, why] : refused)
        EXPECT_EQ(Parse(statement, Backend::PostgreSQL).error, "Refused delete statement: " + statement + " (" + why + ")");
}

// A text given to ParseDateLiteral and the year-month-day it must give.
struct DateCase {
    const char* text;
    const char* date;  // null: no date
};

// Months are three-letter names in any case, and days run from 1 to 31. Years take one to four
// digits with no sign and no widening, so "99" gives 0099. Leading zeros are allowed ("0031").
// Spaces may surround the parts of "Mon D, Y" but not the dashes of "D-Mon-Y", and the comma is
// required.
const DateCase kDates[] = {
    {"Jan 05, 2020", "2020-01-05"},  {" jan 5 ,  2020  ", "2020-01-05"}, {"DEC 31,1", "0001-12-31"},
    {"Jan  5, 2020", "2020-01-05"},  {"05-Jan-2020", "2020-01-05"},      {" 5-feb-99 ", "0099-02-05"},
    {"0031-Mar-0001", "0001-03-31"}, {"32-Jan-2020", nullptr},           {"0-Jan-2020", nullptr},
    {"Jan 05, 0", nullptr},          {"Jan 05, 12345", nullptr},         {"Jan 05, ", nullptr},
    {"Foo 05, 2020", nullptr},       {"Jan05, 2020", nullptr},           {"Jan 05 2020", nullptr},
    {"05-Jan2020", nullptr},         {"05 - Jan - 2020", nullptr},       {"Jan 0x, 2020", nullptr},
    {"January 05, 2020", nullptr},   {"", nullptr},                      {"   ", nullptr},
    {"05-Jan-+202", nullptr},        {"Jan -5, 2020", nullptr},          {", Jan 05", nullptr},
};

TEST(DeleteStatementTest, DateLiteralsInTheirTwoForms) {
    for (const auto& c : kDates) {
        SCOPED_TRACE(c.text);
        // The struct starts zeroed. Setting the hour to 7 shows whether a found date resets the
        // time to 0.
        TIMESTAMP_STRUCT ts{};
        ts.hour = 7;  // a found date clears the time
        const bool ok = ParseDateLiteral(c.text, ts);
        ASSERT_EQ(ok, c.date != nullptr);
        // On failure the struct's contents are not checked.
        if (!ok) continue;
        char got[32];
        // %04d pads small years, so year 1 prints as 0001.
        std::snprintf(got, sizeof got, "%04d-%02u-%02u", ts.year, ts.month, ts.day);
        EXPECT_EQ(std::string(got), c.date);
        EXPECT_EQ(ts.hour, 0);
    }
}

}  // namespace
