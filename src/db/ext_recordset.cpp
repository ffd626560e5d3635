/*
 * Gives the export tables' recordsets their common base: field exchange for CFixedNumber columns,
 * default hooks, reading and clearing bound members from the export archive, rewriting date
 * clauses for the configured database server, marks for fields a record left unread, and the
 * import of one table section. The column list that DescribeColumns builds from the RFX calls
 * drives ReadBoundFields, EmptyBoundFields and the unread marks alike. ImportTable binds the
 * archive to the recordset, reads the section's delete statement, mode and record count in that
 * order, and runs the delete and the records in one transaction when none is open yet.
 */
#include "db/ext_recordset.h"

#include "db/exp_fields.h"
#include "db/file_bytes.h"
#include "db/table_merge.h"
#include "db/version.h"
#include "platform/msgbox.h"
#include "platform/settings.h"

#include <ctime>

// ---------------------------------------------------------------- number bindings

static void ExchangeNumber(CFieldExchange* pFX, const char* column, CFixedNumber& value, bool trim) {
    // The index comes from the running counter, so a column's index is its place among the RFX
    // calls of the pass.
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe:
        // Describe records the member's address, which ReadBoundFields and the unread marks later
        // cast back by kind; RFX_Number registers kNumber and RFX_Text kNumberAsText.
        pFX->m_columns.push_back({column, trim ? CFieldExchange::kNumber : CFieldExchange::kNumberAsText,
                                  value.m_nPrecision, &value});
        break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        if (null) {
            value.m_strText.clear();
        } else {
            value.m_strText.assign(v.text);
            // The fetched text goes through Utf8Cut with 255 before a number trims its zeros or a
            // text is parsed.
            Utf8Cut(value.m_strText, 255);
            if (trim)
                value.TrimZeros();
            else
                value.ParseText();
        }
        break;
    }
    case CFieldExchange::Store: pFX->m_pOut[idx].SetNumber(value.m_strText); break;
    case CFieldExchange::Reset:
        // The member is cleared only when the recordset's ResetsField agrees for this index.
        if (pFX->m_prs->ResetsField(pFX, idx)) value.m_strText.clear();
        break;
    }
}

// The width and type arguments are not used; trimming is all that sets a number apart from a
// number kept as text.
void RFX_Number(CFieldExchange* pFX, const char* column, CFixedNumber& value, int, int, short) {
    ExchangeNumber(pFX, column, value, true);
}

void RFX_Text(CFieldExchange* pFX, const char* column, CFixedNumber& value, int, int, short) {
    ExchangeNumber(pFX, column, value, false);
}

// ---------------------------------------------------------------- CXYBinary

CXYBinary::CXYBinary() {
    // Starts with a zeroed 16-byte buffer and the block flag set, but with a data length of 0.
    m_hData.assign(16, 0);
    m_bHasBlock = true;
    m_dwDataLength = 0;
}

CXYBinary::~CXYBinary() { FreeData(); }

void CXYBinary::FreeData() { Release(); }

// ---------------------------------------------------------------- CExtRecordset

CExtRecordset::CExtRecordset(CDatabase* db)
    : CDynaRecordset(db),
      m_strDbKind(AppProfile().GetProfileString("Data Transfer Parameters", "Database Server", "MICROSOFT JET")) {}

// Reads nothing, so without an override a record takes no bytes from the archive.
void CExtRecordset::Serialize(CArchive&) {}

bool CExtRecordset::Open(unsigned openType, const char* sql, unsigned options) {
    if (m_pDatabase == nullptr) return false;
    // A CDynaDatabase with m_bDynaset set makes every open a dynaset, whatever type was asked for;
    // any other database keeps the caller's type.
    if (auto* dyna = dynamic_cast<CDynaDatabase*>(m_pDatabase); dyna && dyna->m_bDynaset) openType = dynaset;
    return CDynaRecordset::Open(openType, sql, options);
}

void CExtRecordset::AddNew() {
    CDynaRecordset::AddNew();
    // The hook runs after the base AddNew, on the row it has just started.
    OnNewRecord();
}

bool CExtRecordset::Update() { return CDynaRecordset::Update(); }

void CExtRecordset::SetFieldNull(void* field, bool null) {
    CDynaRecordset::SetFieldNull(field, null);
    // A null field pointer stands for all fields, so nulling the whole row also calls OnNewRecord.
    if (field == nullptr) OnNewRecord();
}

CString CExtRecordset::GetColumnCaption(const CString&) { return {}; }
CString CExtRecordset::GetNameText() { return {}; }
CString CExtRecordset::GetDescriptionText() { return {}; }
CString CExtRecordset::GetUWI() { return {}; }
CString CExtRecordset::GetWellName() { return {}; }
bool CExtRecordset::QueryHook() { return false; }
void CExtRecordset::OnRecordImported(CArchive&) {}
bool CExtRecordset::AssignNewID() { return true; }
void CExtRecordset::OnMoved() {}

void CExtRecordset::MoveRecord(long rows) {
    // A set without rows is both BOF and EOF; nothing moves and OnMoved is not called.
    if (IsBOF() && IsEOF()) return;
    // Sets read forward only; a relative move goes that many rows on.
    for (long i = 0; i < rows && !IsEOF(); ++i) MoveNext();
    // A rows value of zero or less moves nothing but still calls OnMoved while the set is on a
    // row, unless m_bSuppressOnMoved is set.
    if (!m_bSuppressOnMoved && !IsEOF() && !IsBOF()) OnMoved();
}

void CExtRecordset::OnNewRecord() {}
void CExtRecordset::ClearFields() {}
// The key filter is the plain filter unless a table overrides this.
void CExtRecordset::BuildKeyFilter() { m_strKeyFilter = m_strFilter; }
int CExtRecordset::GetImportMethod() { return 1; }
bool CExtRecordset::ShouldInsert() { return true; }

bool CExtRecordset::SafeUpdate() {
    // Outside edit or addnew there is nothing to update, and Update is not called.
    if (GetEditMode() != edit && GetEditMode() != addnew) return false;
    try {
        return Update();
    } catch (const CDBException& e) {
        TaskModalMessageBox(nullptr, e.m_strError, "", MB_OK | MB_ICONWARNING);
        return false;
    }
}

bool CExtRecordset::CompareVersion(const CString& literal, const CString& op) const {
    return ::CompareVersion(m_strVersion, literal, op);
}

// A null text parses the record's own m_strVersion.
void CExtRecordset::ParseVersion(int* p1, int* p2, int* p3, int* p4, const CString* text) const {
    ::ParseVersion(p1, p2, p3, p4, text ? *text : m_strVersion);
}

bool CExtRecordset::LoadFileBytes(CByteArray& bytes, const CString& path) { return ::LoadFileBytes(bytes, path); }

bool CExtRecordset::SaveFileBytes(CByteArray& bytes, const CString& path) {
    return ::SaveFileBytes(bytes, path, m_bReplaceAnswer);
}

bool CExtRecordset::SameBytes(const CByteArray& a, const CByteArray& b) { return ::SameBytes(a, b); }

void CExtRecordset::ReadBoundFields(CArchive& ar, size_t from, size_t to) {
    // The column list is built on first use, so from and to count in RFX order.
    if (m_columns.empty()) DescribeColumns();
    // to is clipped to the column count; the archive has to hold the fields in the order and
    // encodings the columns were described with.
    for (size_t i = from; i < to && i < m_columns.size(); ++i) {
        void* member = m_columns[i].member;
        switch (m_columns[i].kind) {
        case CFieldExchange::kText: ReadExpString(ar, *static_cast<CString*>(member)); break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText: ReadExpString(ar, *static_cast<CFixedNumber*>(member)); break;
        case CFieldExchange::kTimestamp: ReadExpTimestamp(ar, *static_cast<TIMESTAMP_STRUCT*>(member)); break;
        case CFieldExchange::kLongBinary: ReadExpBinary(ar, *static_cast<CLongBinary*>(member)); break;
        }
    }
}

void CExtRecordset::EmptyBoundFields(size_t from, size_t to) {
    if (m_columns.empty()) DescribeColumns();
    for (size_t i = from; i < to && i < m_columns.size(); ++i) {
        void* member = m_columns[i].member;
        switch (m_columns[i].kind) {
        case CFieldExchange::kText: static_cast<CString*>(member)->clear(); break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText: static_cast<CFixedNumber*>(member)->m_strText.clear(); break;
        // A timestamp is emptied to all zero parts.
        case CFieldExchange::kTimestamp: *static_cast<TIMESTAMP_STRUCT*>(member) = TIMESTAMP_STRUCT{}; break;
        case CFieldExchange::kLongBinary: static_cast<CLongBinary*>(member)->Release(); break;
        }
    }
}

// ---------------------------------------------------------------- date clauses

static size_t Find(const CString& s, const CString& what, size_t from = 0) { return s.find(what, from); }

// The text between the first and the second occurrence of a delimiter; false when either is missing.
static bool Between(const CString& s, char delim, CString& out) {
    // Between("a 'x' b 'y'", '\'') gives "x"; only the first pair counts.
    size_t a = s.find(delim);
    if (a == CString::npos) return false;
    size_t b = s.find(delim, a + 1);
    if (b == CString::npos) return false;
    out = s.substr(a + 1, b - a - 1);
    return true;
}

// Rewrites a statement's date range into the form the configured server takes: ORACLE gets BETWEEN
// with day-month-year texts, SYBASE gets quotes in place of # signs, and any other kind gets the
// Jet form with # dates. A statement without DATE stays as it is, as does a version 4.0 one in
// neither form.
void CExtRecordset::AdaptDateClause(CString& statement) {
    if (!Contains(statement, "DATE")) return;
    size_t p = Find(statement, "BETWEEN");
    bool between = p != CString::npos;
    if (!between) {
        // The Jet form is recognized only with REPORT_DATE as the upper bound's column, spaced
        // exactly as written here.
        p = Find(statement, "# AND REPORT_DATE <= #");
        if (p == CString::npos && m_strVersion == "4.0") return;
    }
    if (m_strDbKind == "ORACLE") {
        if (!between) JetDatesToBetween(statement);
        return;
    }
    if (m_strDbKind == "SYBASE") {
        // A "#" date is no literal there; quoted, it reads as the month-name form SYBASE takes.
        // A "#" inside a quoted value is part of the value and stays.
        if (!between) {
            bool quoted = false;
            // "REPORT_DATE >= #Jan 05, 2020# AND NAME = 'A#1'" becomes "REPORT_DATE >= 'Jan 05,
            // 2020' AND NAME = 'A#1'".
            for (char& c : statement) {
                if (c == '\'')
                    quoted = !quoted;  // a doubled quote toggles twice
                else if (c == '#' && !quoted)
                    c = '\'';
            }
        }
        return;
    }
    if (!between) return;
    CString head = statement.substr(0, p);
    // p + 7 skips the word BETWEEN: "REPORT_DATE BETWEEN '05-Jan-2020' AND '07-Jan-2020'" becomes
    // "REPORT_DATE >= #05-Jan-2020# AND REPORT_DATE <= #07-Jan-2020#", the second date being the
    // first quoted text after the first AND.
    CString rest = statement.substr(p + 7);
    CString d1, d2;
    if (!Between(rest, '\'', d1)) return;
    size_t a = rest.find("AND");
    if (a == CString::npos) return;
    if (!Between(rest.substr(a + 3), '\'', d2)) return;
    statement = head + ">= #" + d1 + "# AND REPORT_DATE <= #" + d2 + "#";
}

void CExtRecordset::JetDatesToBetween(CString& statement) {
    // head runs up to the first '>', so it keeps the column name; d1 is the first #...# after it
    // and d2 the first #...# after the first '<'.
    size_t p = statement.find('>');
    if (p == CString::npos) return;
    CString head = statement.substr(0, p);
    CString rest = statement.substr(p);
    CString d1, d2;
    if (!Between(rest, '#', d1)) return;
    size_t lt = rest.find('<');
    if (lt == CString::npos) return;
    if (!Between(rest.substr(lt), '#', d2)) return;
    // ">= #Jan 05, 2020# AND REPORT_DATE <= #Jan 07, 2020#" becomes " BETWEEN '05-Jan-2020' AND
    // '07-Jan-2020'" after the head.
    statement = head + " BETWEEN '" + ToOracleDate(d1) + "' AND '" + ToOracleDate(d2) + "'";
}

CString CExtRecordset::ToOracleDate(const CString& date) {
    // "Jan 05, 2020" becomes "05-Jan-2020": the month is what comes before the first blank, the
    // day runs up to the comma, and the year is trimmed of blanks and tabs; the day is not
    // trimmed, and without a blank or a comma the answer is empty.
    size_t blank = date.find(' ');
    if (blank == CString::npos) return {};
    CString month = date.substr(0, blank);
    CString rest = date.substr(blank + 1);
    size_t comma = rest.find(',');
    if (comma == CString::npos) return {};
    CString day = rest.substr(0, comma);
    CString year = rest.substr(comma + 1);
    size_t b = year.find_first_not_of(" \t");
    year = b == CString::npos ? CString() : year.substr(b, year.find_last_not_of(" \t") - b + 1);
    return day + "-" + month + "-" + year;
}

bool CExtRecordset::ValidateTimestamp(TIMESTAMP_STRUCT* ts) {
    if (ts == nullptr) return false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Years up to one past the local current year pass; 1900 and earlier, or any later year,
    // become 1900.
    int maxYear = local.tm_year + 1900 + 1;
    bool sound = true;
    if (ts->year <= 1900 || ts->year > maxYear) {
        ts->year = 1900;
        sound = false;
    }
    if (ts->day > 31) {
        ts->day = 1;
        sound = false;
    }
    // Hour 24 still passes; larger hours are set to it.
    if (ts->hour > 24) {
        ts->hour = 24;
        sound = false;
    }
    if (ts->minute > 59) {
        ts->minute = 59;
        sound = false;
    }
    // false means at least one part was replaced; the timestamp keeps the replaced values.
    return sound;
}

namespace {
// Texts are read as UTF-8, which has no 0xFF byte; a date reads 16 bytes, so a record may carry
// the mark, and is then only taken for one that leaves the column out. No check of a date's
// parts changes the month, the second or the fraction.
const char kUnreadText[] = "\xFF";
// AnyFieldUnread compares only month, second and fraction; the year and the day hold values the
// checks leave in place.
constexpr TIMESTAMP_STRUCT kUnreadDate{2000, 0xFFFF, 1, 0, 0, 0xFFFF, 0xFFFFFFFFu};
// The largest size_t value marks a binary left unread.
constexpr size_t kUnreadLength = static_cast<size_t>(-1);

// Any 0xFF byte counts, not only a text equal to the mark.
bool IsUnreadText(const CString& s) { return s.find('\xFF') != CString::npos; }
}  // namespace

// Called before a record is read, so that AnyFieldUnread tells afterwards whether the record left
// a column out; it describes the columns if that has not happened yet.
void CExtRecordset::MarkFieldsUnread() {
    if (m_columns.empty()) DescribeColumns();
    for (const auto& c : m_columns) {
        switch (c.kind) {
        case CFieldExchange::kText: static_cast<CString*>(c.member)->assign(kUnreadText); break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText: static_cast<CFixedNumber*>(c.member)->m_strText.assign(kUnreadText); break;
        case CFieldExchange::kTimestamp: *static_cast<TIMESTAMP_STRUCT*>(c.member) = kUnreadDate; break;
        case CFieldExchange::kLongBinary: {
            auto* binary = static_cast<CLongBinary*>(c.member);
            binary->Release();
            binary->m_bHasBlock = true;
            binary->m_dwDataLength = kUnreadLength;
            break;
        }
        }
    }
}

// Does not describe the columns itself: until MarkFieldsUnread or a read has built the list, it
// answers false.
bool CExtRecordset::AnyFieldUnread() const {
    for (const auto& c : m_columns) {
        switch (c.kind) {
        case CFieldExchange::kText:
            if (IsUnreadText(*static_cast<const CString*>(c.member))) return true;
            break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText:
            if (IsUnreadText(static_cast<const CFixedNumber*>(c.member)->m_strText)) return true;
            break;
        case CFieldExchange::kTimestamp: {
            const auto& ts = *static_cast<const TIMESTAMP_STRUCT*>(c.member);
            if (ts.month == kUnreadDate.month && ts.second == kUnreadDate.second && ts.fraction == kUnreadDate.fraction)
                return true;
            break;
        }
        case CFieldExchange::kLongBinary: {
            const auto& binary = *static_cast<const CLongBinary*>(c.member);
            if (binary.m_bHasBlock && binary.m_dwDataLength == kUnreadLength) return true;
            break;
        }
        }
    }
    return false;
}

// ---------------------------------------------------------------- the merge

namespace {
// Restores the archive's binding target whatever way the merge ends.
struct BindTarget {
    CArchive& ar;
    CRecordset* previous;
    // Points the archive at this recordset so that ReadExpString cuts texts to its bound widths;
    // the previous target comes back on every exit, exceptions included.
    BindTarget(CArchive& a, CRecordset* rs) : ar(a), previous(a.m_pRecordset) { ar.m_pRecordset = rs; }
    ~BindTarget() { ar.m_pRecordset = previous; }
};
}  // namespace

bool CExtRecordset::ImportTable(CArchive& ar, IStatusSink* status, bool quiet, CString* error) {
    StatusLine show{status};
    show("");
    // A storing archive gets false at once, without error text or box.
    if (!ar.IsLoading()) return false;
    BindTarget bind(ar, this);
    if (m_pDatabase == nullptr || !m_pDatabase->IsOpen()) {
        // This failure shows no box, even when quiet is false.
        if (error) *error = "The database is not open.";
        return false;
    }
    CDatabase& db = *m_pDatabase;
    bool inTrans = false;
    auto fail = [&](const CString& text) {
        // Only a transaction this call began is rolled back.
        if (inTrans) db.Rollback();
        if (error) *error = text;
        if (!quiet) TaskModalMessageBox(nullptr, text, "", MB_OK | MB_ICONWARNING);
        return false;
    };

    try {
        CString statement = ReadDeleteStatement(ar, *this);
        // The delete and the records run in one transaction: a failure leaves the table as it
        // was. Inside a file's transaction a failed section fails the file, whose rollback undoes
        // the section too; a savepoint of its own would only make SQLite journal every page the
        // section touches a second time.
        if (!db.InTransaction()) {
            db.BeginTrans();
            // inTrans follows what the database reports after BeginTrans, so a begin that did not
            // take leaves nothing for this call to commit or roll back.
            inTrans = db.InTransaction();
        }
        CString refusal;
        // A statement of exactly "DELETE" runs no delete; any other goes to RunSectionDelete, and
        // its refusal text fails the section.
        if (statement != "DELETE" && !RunSectionDelete(*this, statement, show, refusal)) return fail(refusal);

        CString mode = ar.ReadCString();
        unsigned count = ar.ReadWord();
        // With no records, only the delete is committed.
        if (count == 0) {
            if (inTrans) db.CommitTrans();
            return true;
        }

        show("Opening...");
        OpenForRecords(*this);
        // Any mode other than "UPDATE" inserts.
        if (mode == "UPDATE")
            UpdateRecords(*this, ar, count, show);
        else
            InsertRecords(*this, ar, count, show);
        if (inTrans) db.CommitTrans();
        show("Loaded successfully.");
        return true;
    } catch (const CDBException& e) {
        return fail(e.m_strError);
    } catch (const CPendingRowsException& e) {
        // Held-back records that failed when another statement sent them.
        return fail(e.m_error.m_strError);
    } catch (...) {
        // Rows on their way to the server came before the failure: theirs is reported, as if
        // they had gone in line.
        try {
            // WaitIdle lets the rows already sent finish; when they failed, their failure is
            // reported in place of the exception caught here.
            db.WaitIdle();
        } catch (const CPendingRowsException& e) {
            return fail(e.m_error.m_strError);
        }
        // Archive, file and memory failures travel on, but not with the records' transaction open.
        if (inTrans) db.Rollback();
        // The rethrow keeps the original exception's type for the caller.
        throw;
    }
}
