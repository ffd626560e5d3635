#pragma once
// Small tables: the groups of core plug and visual range rows, the survey groups of a well,
// the print ranges of a well's sections, the user's favourite coded values and the access
// control list.
#include "db/table_class.h"

#define CCOREPLUGGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")         \
    COL(TEXT, GROUP_ID, 255, "")    \
    COL(TEXT, REMARKS, 255, "")

class CCorePlugGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_PLUG_DATA_GROUP", CCOREPLUGGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCorePlugGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CVISUALRANGEGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")            \
    COL(TEXT, GROUP_ID, 255, "")

class CVisualRangeGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_VISUAL_RANGE_GROUP", CVISUALRANGEGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CVisualRangeGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    CString GetNameText() override { return m_GROUP_ID; }
    void BuildKeyFilter() override;
};

#define CMASTERDIRSURVEYGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")                \
    COL(NUMBER, TOP_DEPTH, 2, "")          \
    COL(NUMBER, GROUP_ID, 0, "")           \
    COL(TEXT, DIR_SURVEY_ID, 255, "")      \
    COL(TEXT, WELL_PATH_CURVE_ID, 255, "")

// Files before 3.2.5 carry no fields for it; the well-path curve came with 3.3.
class CMasterDirSurveyGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MASTER_DIR_SURVEY_GROUP", CMASTERDIRSURVEYGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMasterDirSurveyGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    void ClearFields() override { EmptyBoundFields(0, static_cast<size_t>(m_nFields)); }
};

#define CWELLSECTION_COLUMNS(COL)              \
    COL(TEXT, UWI, 255, "")                    \
    COL(NUMBER, VERT_PRINT_TOP_DEPTH, 2, "")   \
    COL(NUMBER, VERT_PRINT_BASE_DEPTH, 2, "")  \
    COL(NUMBER, BUILD_PRINT_TOP_DEPTH, 2, "")  \
    COL(NUMBER, BUILD_PRINT_BASE_DEPTH, 2, "") \
    COL(NUMBER, HORZ_PRINT_TOP_DEPTH, 2, "")   \
    COL(NUMBER, HORZ_PRINT_BASE_DEPTH, 2, "")  \
    COL(NUMBER, TODAY_PRINT_TOP_DEPTH, 2, "")  \
    COL(NUMBER, TODAY_PRINT_BASE_DEPTH, 2, "")

class CWellSectionSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_SECTION", CWELLSECTION_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWellSectionSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CFAVORITES_COLUMNS(COL)    \
    COL(TEXT, LONG_FORM, 255, "")  \
    COL(TEXT, SHORT_FORM, 255, "") \
    COL(TEXT, CATEGORY, 255, "")

// Not tied to a well: a favourite is found by its short form and category.
class CFavoritesSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_FAVORITES", CFAVORITES_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CFavoritesSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CACCESSCTLLIST_COLUMNS(COL)   \
    COL(TEXT, AC_GRANTEE_ID, 255, "") \
    COL(TEXT, AC_OBJECT_ID, 255, "")  \
    COL(TEXT, AC_PERMISSION, 255, "")

// No export section is merged into this table: the class has no record reader.
class CAccessCtlListSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_ACCESS_CONTROL_LIST", CACCESSCTLLIST_COLUMNS)
    explicit CAccessCtlListSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }
};
