#include "db/table_merge.h"

#include "db/delete_statement.h"
#include "db/section_rows.h"
#include "db/table_extras.h"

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
bool FindKeyRow(CExtRecordset& rs, SectionRows& rows) {
    SectionRows::Key* key = rows.Find(rs.m_strKeyFilter);
    if (key) {
        SqlValue locator;
        while (rows.Next(*key, locator))
            if (rs.OpenAt(locator)) return true;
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

// Adds the record at the stream's position; false when it read nothing from the stream: it is
// then the same record every time, and the rest of the count would only repeat it, one database
// round trip each.
bool AddRecord(CExtRecordset& rs, CArchive& ar, uint64_t recordStart) {
    rs.AddNew();
    rs.Serialize(ar);
    // An added row's locator reaches the section's written rows when the held-back row is sent,
    // which is before any lookup runs.
    if (rs.ShouldInsert()) rs.Update();
    rs.OnRecordImported(ar);
    return ar.GetPosition() != recordStart;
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
    for (unsigned n = 1; n <= count; ++n) {
        show("Updating Record [" + std::to_string(n) + "]...");
        const uint64_t recordStart = ar.GetPosition();
        rs.Serialize(ar);
        ar.Seek(recordStart);
        rs.BuildKeyFilter();
        // A record without a key finds no row: it is added rather than written over another.
        // A key may name several of a well's rows: each record edits one that no earlier record
        // of the section wrote, so none is written twice; rows no record names stay.
        if (rs.m_strKeyFilter.IsEmpty() || !FindKeyRow(rs, written)) {
            if (!AddRecord(rs, ar, recordStart)) break;
            continue;
        }
        rs.Edit();
        rs.Serialize(ar);
        rs.Update();
        written.Add(rs.LastWritten());
        if (ar.GetPosition() == recordStart) break;
    }
    // The writes held back go with Close, while the lookups still hear the rows they move.
    rs.Close();
    rs.m_bLocateAdded = false;
}
