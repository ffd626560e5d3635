#include "db/table_merge.h"

#include "db/delete_statement.h"
#include "db/key_batch.h"
#include "db/section_rows.h"
#include "db/table_extras.h"

#include <algorithm>
#include <set>

namespace {
// Character-by-character comparison of version texts, as some old rules use.
bool TextLower(const CString& a, const CString& b) { return a.compare(b) < 0; }

void ReplaceAll(CString& s, const CString& what, const CString& with) {
    for (size_t p = s.find(what); p != CString::npos; p = s.find(what, p + with.size())) s.replace(p, what.size(), with);
}

// An update section's lookups skip the rows it wrote, and its edits are held back meanwhile;
// both end with the section.
struct SectionLookups {
    CRecordset& set;
    SectionLookups(CRecordset& rs, SectionRows& written) : set(rs) {
        set.SkipRows([&written](const SqlValue& locator) { return written.Has(locator); });
        set.SetBatchedEdits(true, [&written](const SqlValue& locator) { written.Add(locator); });
    }
    ~SectionLookups() {
        set.SkipRows({});
        try {
            set.SetBatchedEdits(false);
        } catch (...) {
            // Only after a failure, which has been reported.
        }
    }
};

// Makes current the row of the section's table that the key of the record just read names and
// no earlier record of the section wrote, taken in the stable order; false when there is none.
bool FindKeyRow(CExtRecordset& rs, SectionRows& rows, KeyBatch& batch) {
    SectionRows::Key* key = rows.Find(rs.m_strKeyFilter);
    if (!key) {
        switch (batch.Take(rs, rows)) {
        case KeyBatch::Found::Row: return true;
        case KeyBatch::Found::None: return false;
        case KeyBatch::Found::Unknown: key = rows.Find(rs.m_strKeyFilter); break;
        }
    }
    if (key) {
        SqlValue locator;
        while (rows.Next(*key, locator))
            if (rs.OpenKept(locator) || rs.OpenAt(locator)) return true;
        if (!key->more) return false;
    }
    // The set stays open: a key of the same shape as the last one runs the prepared query again,
    // and the prepared edit and insert stay with it.
    rs.m_strFilter = rs.m_strKeyFilter;
    rs.m_bStableOrder = true;
    rs.Open(CRecordset::snapshot);
    rs.m_bStableOrder = false;
    // Without row locators every lookup reads the key's rows anew.
    if (!rs.HasLocator()) return !rs.IsEOF();
    if (rs.IsEOF()) {
        // Records of this key are added from now on: note it, so that they look it up no more.
        (key ? *key : rows.Start(rs.m_strKeyFilter)).more = false;
        return false;
    }
    std::vector<std::string> rest;
    bool more =
        rs.RestLocators([&rest](const SqlValue& locator) { rest.push_back(locator.text); }, SectionRows::kQueued);
    if (key || more || !rest.empty()) {
        if (!key) key = &rows.Start(rs.m_strKeyFilter);
        key->rest = std::move(rest);
        key->next = 0;
        key->more = more;
    }
    return true;
}

// Reads the record at `recordStart` over the row being edited. A row found without its values
// needs them only for the columns the record leaves out: the record is read over marks first,
// and over the stored row only where a mark is left.
void ReadEdit(CExtRecordset& rs, CArchive& ar, uint64_t recordStart, KeyBatch& batch) {
    if (!rs.RowRead()) {
        rs.MarkFieldsUnread();
        rs.Serialize(ar);
        if (!rs.AnyFieldUnread()) return;
        batch.ReadValues();
        rs.ReadCurrentRow();
        rs.Edit();
        ar.Seek(recordStart);
    }
    rs.Serialize(ar);
}

// Adds the record at the stream's position; false when it read nothing from the stream. Such a
// record (an old layout that carries no field of its table) holds nothing of the file, not even
// its well, and is not stored; every record after it would be the same one again.
bool AddRecord(CExtRecordset& rs, CArchive& ar, uint64_t recordStart) {
    rs.AddNew();
    rs.Serialize(ar);
    if (ar.GetPosition() == recordStart) return false;
    // An added row's locator reaches the section's written rows when the held-back row is sent,
    // which is before any lookup runs.
    if (rs.ShouldInsert()) rs.Update();
    rs.OnRecordImported(ar);
    return true;
}
}  // namespace

CString ReadDeleteStatement(CArchive& ar, CExtRecordset& rs) {
    CString statement = ar.ReadCString();
    CString upper = ToUpper(statement);
    if (!TextLower(rs.m_strVersion, "9.0.0.0") && Contains(upper, "TQ_RTF_ANNOTATION") &&
        Contains(upper, "GROUP_ID = '" + ToUpper(rs.m_strUWI)))
        statement = "DELETE";
    if (Contains(statement, "DATE")) rs.AdaptDateClause(statement);
    if (statement == "DELETE") return statement;
    if ((Contains(statement, "TQ_SYMBOL") || Contains(statement, "TQ_SYMBOL_REFERENCE") ||
         Contains(statement, "TQ_CHOICE_LIST")) &&
        TextLower(rs.m_strVersion, "6.0.2.0"))
        statement = "[RETAIN]";
    if (IsOldPercentFillLayout(rs.m_strVersion) && Contains(statement, "TQ_PERCENT_FILL") && Contains(statement, "UWI"))
        statement = "[RETAIN]";
    if (rs.CompareVersion("9.0.0.0", "<") && Contains(statement, "TQ_ANNOTATION") && Contains(statement, "UWI"))
        ReplaceAll(statement, "TQ_ANNOTATION", "TQ_RTF_ANNOTATION");
    return statement;
}

bool RunSectionDelete(CExtRecordset& rs, const CString& statement, const StatusLine& show, CString& refusal) {
    bool retain = Contains(statement, "RETAIN");
    show(retain ? "Filtering new records in..." : "Deleting...");
    const CString table = rs.GetDefaultSQL();
    if (retain || table == "TQ_FACIES_FILL_TYPES") return true;
    std::set<std::string> allowed = {ToUpper(table)};
    if (!rs.m_strSectionName.empty()) allowed.insert(ToUpper(rs.m_strSectionName));
    std::vector<CString> runs = {statement};
    if (rs.m_strDbKind == "ORACLE") runs.push_back(ToUpper(statement));
    CDatabase& db = *rs.m_pDatabase;
    for (const CString& run : runs) {
        SafeDelete del = ParseDeleteStatement(run, allowed, table, db.Dialect());
        if (!del.ok) {
            refusal = del.error;
            return false;
        }
        db.ExecuteSQL(del.sql, del.params);
    }
    return true;
}

void OpenForRecords(CExtRecordset& rs) {
    rs.BuildKeyFilter();
    rs.m_strFilter = CFilter::None();
    // Inserted records go in multi-row statements; any other statement sends them first.
    rs.SetInsertBatching(true);
    rs.Open(CRecordset::snapshot);
    rs.m_strFilter = rs.m_strKeyFilter;
}

void InsertRecords(CExtRecordset& rs, CArchive& ar, unsigned count, const StatusLine& show) {
    rs.m_bLocateAdded = false;
    for (unsigned n = 1; n <= count; ++n) {
        show("Inserting Record [" + std::to_string(n) + "]...");
        if (!AddRecord(rs, ar, ar.GetPosition())) break;
    }
    rs.Close();
    rs.m_bLocateAdded = false;
}

void UpdateRecords(CExtRecordset& rs, CArchive& ar, unsigned count, const StatusLine& show) {
    SectionRows written;
    rs.m_bLocateAdded = true;
    // Lookups pass over the rows the section wrote; edits wait to go several at a time, since
    // they change only rows the lookups pass over.
    SectionLookups lookups(rs, written);
    // Where reading a record has no other effect, the keys of the next records are looked up
    // together; the records are then read again one by one, in order, as always.
    KeyBatch batch;
    const bool ahead = rs.ReadsAheadFreely();
    unsigned batchStart = 1, batchEnd = 0;
    for (unsigned n = 1; n <= count; ++n) {
        show("Updating Record [" + std::to_string(n) + "]...");
        if (ahead && n > batchEnd) {
            batchStart = n;
            batchEnd = n - 1 + std::min(KeyBatch::kRecords, count - n + 1);
            batch.Read(rs, ar, batchEnd - n + 1, written);
        }
        const uint64_t recordStart = ar.GetPosition();
        // A record read ahead has its key already; reading it is all it does.
        if (const CFilter* key = ahead ? batch.KeyOf(n - batchStart) : nullptr) {
            rs.m_strKeyFilter = *key;
        } else {
            rs.Serialize(ar);
            // A record that reads nothing stores nothing, and ends the section as it does there.
            if (ar.GetPosition() == recordStart) break;
            ar.Seek(recordStart);
            rs.BuildKeyFilter();
        }
        // A record without a key finds no row: it is added rather than written over another.
        // A key may name several of a well's rows: each record edits one that no earlier record
        // of the section wrote, so none is written twice; rows no record names stay.
        if (rs.m_strKeyFilter.IsEmpty() || !FindKeyRow(rs, written, batch)) {
            if (!AddRecord(rs, ar, recordStart)) break;
            continue;
        }
        rs.Edit();
        ReadEdit(rs, ar, recordStart, batch);
        rs.Update();
        written.Add(rs.LastWritten());
    }
    // The writes held back go with Close, while the lookups still hear the rows they move.
    rs.Close();
    rs.m_bLocateAdded = false;
}
