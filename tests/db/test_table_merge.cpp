// The rewrites a section's delete statement takes before it runs: by the file's version and the
// database, before any database is involved.
#include "db/table_merge.h"
#include "export_writer.h"

#include <gtest/gtest.h>

namespace {

// One rewrite case. why labels the trace; version and dbKind go onto the recordset; statement is
// the string written to the stream; expected is what ReadDeleteStatement must return, "[RETAIN]"
// for statements whose rows stay.
struct RewriteCase {
    const char* why;
    const char* version;
    const char* dbKind;
    const char* statement;
    const char* expected;
};

const RewriteCase kRewrites[] = {
    {"annotation delete of the file's own well", "9.5.0.0", "MICROSOFT JET",
     "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W1'", "DELETE"},
    {"the rule reads versions character by character", "10.0.0.0", "MICROSOFT JET",
     "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W1'", "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W1'"},
    {"annotation delete of another well", "9.5.0.0", "MICROSOFT JET",
     "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W2'", "DELETE FROM TQ_RTF_ANNOTATION WHERE GROUP_ID = 'W2'"},
    {"symbols of an old file stay", "6.0.1.0", "MICROSOFT JET", "DELETE FROM TQ_SYMBOL WHERE ID = 1", "[RETAIN]"},
    {"choice lists of an old file stay", "6.0.1.0", "MICROSOFT JET", "DELETE FROM TQ_CHOICE_LIST", "[RETAIN]"},
    {"symbols of a newer file go", "6.0.2.0", "MICROSOFT JET", "DELETE FROM TQ_SYMBOL WHERE ID = 1",
     "DELETE FROM TQ_SYMBOL WHERE ID = 1"},
    {"percent fills of the old layout stay", "7.0", "MICROSOFT JET", "DELETE FROM TQ_PERCENT_FILL WHERE UWI = 'W1'",
     "[RETAIN]"},
    {"percent fills of the new layout go", "7.1", "MICROSOFT JET", "DELETE FROM TQ_PERCENT_FILL WHERE UWI = 'W1'",
     "DELETE FROM TQ_PERCENT_FILL WHERE UWI = 'W1'"},
    {"old annotations live in the rich-text table", "8.0.0.0", "MICROSOFT JET",
     "DELETE FROM TQ_ANNOTATION WHERE UWI = 'W1'", "DELETE FROM TQ_RTF_ANNOTATION WHERE UWI = 'W1'"},
    {"newer annotations stay where they are", "9.0.0.0", "MICROSOFT JET", "DELETE FROM TQ_ANNOTATION WHERE UWI = 'W1'",
     "DELETE FROM TQ_ANNOTATION WHERE UWI = 'W1'"},
    {"a date range takes the bounds form", "9.0.0.0", "MICROSOFT JET",
     "DELETE FROM TQ_X WHERE REPORT_DATE BETWEEN 'Jan 05, 2020' AND 'Feb 01, 2020'",
     "DELETE FROM TQ_X WHERE REPORT_DATE >= #Jan 05, 2020# AND REPORT_DATE <= #Feb 01, 2020#"},
    {"bounds take the range form on ORACLE", "9.0.0.0", "ORACLE",
     "DELETE FROM TQ_X WHERE REPORT_DATE >= #Jan 05, 2020# AND REPORT_DATE <= #Feb 01, 2020#",
     "DELETE FROM TQ_X WHERE REPORT_DATE  BETWEEN '05-Jan-2020' AND '01-Feb-2020'"},
    {"a plain delete stays plain", "6.0.1.0", "MICROSOFT JET", "DELETE", "DELETE"},
};

// For each case a recordset without a database gets the case's version and kind, and the statement
// is read from an export stream. The rewrite can depend only on those fields and the text.
TEST(TableMergeTest, DeleteStatementIsRewrittenForTheFileAndTheDatabase) {
    for (const RewriteCase& c : kRewrites) {
        SCOPED_TRACE(c.why);
        CExtRecordset set(nullptr);
        set.m_strVersion = c.version;
        // W1 matches the GROUP_ID of the "own well" case; the W2 case differs only in that value.
        set.m_strUWI = "W1";
        set.m_strDbKind = c.dbKind;
        ExportWriter w;
        // "after" follows the statement so the test can show that ReadDeleteStatement consumes
        // exactly one string.
        w.Str(c.statement).Str("after");
        CArchive ar(w.Bytes());
        EXPECT_EQ(ReadDeleteStatement(ar, set), c.expected);
        // The statement alone is read: the section's mode comes next.
        EXPECT_EQ(ar.ReadCString(), "after");
    }
}

}  // namespace
