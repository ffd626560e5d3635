#pragma once
// Formation tops. The file's IDs are never kept: every formation gets a fresh ID within its
// well, the first from the database and the following ones counted on in the section.
#include "db/table_class.h"

#include <map>

#define CFORMATION_COLUMNS(COL)              \
    COL(TEXT, UWI, 255, "")                  \
    COL(NUMBER, ID, 0, "")                   \
    COL(TEXT, ERA, 255, "")                  \
    COL(TEXT, SERIES, 255, "")               \
    COL(TEXT, PERIOD, 255, "")               \
    COL(TEXT, STAGE, 255, "")                \
    COL(NUMBER, AGE, 3, "")                  \
    COL(TEXT, FORMATION_GROUP, 255, "")      \
    COL(TEXT, FORMATION, 255, "")            \
    COL(TEXT, MEMBER, 255, "")               \
    COL(TEXT, SHORT_GROUP, 255, "")          \
    COL(TEXT, SHORT_FORMATION, 255, "")      \
    COL(TEXT, SHORT_MEMBER, 255, "")         \
    COL(TEXT, BOUNDARY_TYPE, 255, "")        \
    COL(TEXT, FAULT_TYPE, 255, "")           \
    COL(NUMBER, PROGNOSIS_TOP_TVD, 2, "")    \
    COL(NUMBER, SAMPLE_TOP_MD, 2, "")        \
    COL(NUMBER, SAMPLE_TOP_TVD, 2, "")       \
    COL(NUMBER, LOG_TOP_MD, 2, "")           \
    COL(NUMBER, LOG_TOP_TVD, 2, "")          \
    COL(NUMBER, DISPLAY_DEPTH, 2, "")        \
    COL(NUMTEXT, ALIGNMENT, 0, "")           \
    COL(NUMBER, SEQ_NO, 0, "")               \
    COL(TEXT, EVALUATION, 40000, "")         \
    COL(TEXT, CONCLUSION, 40000, "")         \
    COL(NUMBER, THICKNESS, 2, "")            \
    COL(NUMBER, DISPLAY_TYPE, 0, "")         \
    COL(NUMBER, POSX, 2, "")                 \
    COL(NUMBER, TVD_THICKNESS, 2, "")        \
    COL(NUMBER, DISPLAY, 0, "")              \
    COL(NUMBER, CLR, 0, "")

class CFormationSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_FORMATION", CFORMATION_COLUMNS)
    explicit CFormationSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // The first free ID of the current row's well in the database; false after a database error.
    bool AssignNewID() override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD

    // UWI -> text of the last ID given to a formation of that well by this set (one section).
    std::map<CString, CString> m_mapLastID;
};

// The highest formation ID of one well: opened with the filter UWI = '<uwi>', one row whose
// value is NULL when the well has no formations.
class CFormationMaxIDSet : public CExtRecordset {
public:
    explicit CFormationMaxIDSet(CDatabase* db = nullptr);

    void DoFieldExchange(CFieldExchange* pFX) override;
    CString GetDefaultSQL() override { return "TQ_FORMATION"; }
    CString GetDefaultConnect() override { return "ODBC;DSN=TARNWICK;"; }

    CFixedNumber m_MaxID;
};

// "UWI = '<uwi>' AND ID = <id>", or no key when the ID is empty (formations and casing strings).
void BuildUwiNumberIdKeyFilter(CFilter& filter, const CString& uwi, const CFixedNumber& id);
