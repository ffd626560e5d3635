#pragma once
// The stages of merging one table section into its table, in the order the merge runs them:
// the delete statement read and rewritten, the delete, then the records inserted or updated.
#include "db/ext_recordset.h"

// Shows a status text when the merge has somewhere to show it.
struct StatusLine {
    IStatusSink* sink;
    void operator()(const CString& text) const {
        if (sink) sink->SetStatus(text);
    }
};

// Reads the section's delete statement and rewrites it for the file's version and the database:
// an annotation delete of the file's own well is a plain "DELETE", date clauses take the
// database's form, and tables older files must keep become "[RETAIN]".
CString ReadDeleteStatement(CArchive& ar, CExtRecordset& rs);

// Runs a delete statement other than a plain "DELETE", unless it keeps the table's rows; false
// with the reason when the statement is refused.
bool RunSectionDelete(CExtRecordset& rs, const CString& statement, const StatusLine& show, CString& refusal);

// Opens the set for the records: its filter the key, inserted rows held back to go several at a time.
void OpenForRecords(CExtRecordset& rs);

// Adds each record of an insert section, then closes the set, sending the rows held back.
void InsertRecords(CExtRecordset& rs, CArchive& ar, unsigned count, const StatusLine& show);

// Writes each record of an update section over a row its key names that no earlier record of the
// section wrote, or adds it when there is none; then closes the set, sending the writes held back.
void UpdateRecords(CExtRecordset& rs, CArchive& ar, unsigned count, const StatusLine& show);
