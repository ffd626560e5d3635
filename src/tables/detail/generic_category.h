#pragma once
// Generic categories: user-defined interval tracks of a well. A group holds depth intervals,
// each drawn with a fill type of "TQ_FACIES_FILL_TYPES".
#include "db/table_class.h"

#define CGENERIC_COLUMNS(COL)                \
    COL(TEXT, UWI, 255, "")                  \
    COL(TEXT, GROUP_ID, 255, "")             \
    COL(TEXT, FILL_ID, 255, "")              \
    COL(NUMBER, TOP_DEPTH, 2, "")            \
    COL(NUMBER, BASE_DEPTH, 2, "")           \
    COL(TEXT, TEXT_VERT_ALIGNMENT, 255, "")  \
    COL(TEXT, TEXT_HORZ_ALIGNMENT, 255, "")  \
    COL(TEXT, TEXT_ORIENTATION, 255, "")     \
    COL(TEXT, DISPLAY_FILL, 255, "")         \
    COL(TEXT, DISPLAY_TEXT, 255, "")         \
    COL(TEXT, DISPLAY_LONGFORM, 255, "")     \
    COL(TEXT, DISPLAY_TEXT_OPAQUE, 255, "")  \
    COL(TEXT, SYSTEM_INFO, 255, "")          \
    COL(NUMBER, NUM_DATA1, 2, "")            \
    COL(TEXT, TEXT_DATA1, 255, "")

class CGenericSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GENERIC_CATEGORY", CGENERIC_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CGenericSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // The fill identifier of a record of 7.0.0.0 or older gets this mark.
    static constexpr const char* kOldFillMark = "   []";
    // What an empty fill identifier becomes.
    static constexpr const char* kMissingFill = "missing";

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

#define CGENERICGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")        \
    COL(TEXT, ID, 255, "")         \
    COL(TEXT, TYPE, 255, "")

class CGenericGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GENERIC_CATEGORY_GROUP", CGENERICGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CGenericGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
