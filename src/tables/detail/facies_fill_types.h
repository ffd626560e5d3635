#pragma once
// The fill types of generic categories: a shared vocabulary keyed by group and fill identifier.
// Merged additively: a section never deletes, and a fill type the database has is not added again.
#include "db/table_class.h"

#define CFILLTYPES_COLUMNS(COL)         \
    COL(TEXT, GROUP_ID, 255, "")        \
    COL(TEXT, FILL_ID, 255, "")         \
    COL(TEXT, LONG_NAME, 255, "")       \
    COL(NUMBER, BG_COLOR_RED, 0, "")    \
    COL(NUMBER, BG_COLOR_BLUE, 0, "")   \
    COL(NUMBER, BG_COLOR_GREEN, 0, "")  \
    COL(NUMBER, FG_COLOR_RED, 0, "")    \
    COL(NUMBER, FG_COLOR_BLUE, 0, "")   \
    COL(NUMBER, FG_COLOR_GREEN, 0, "")  \
    COL(TEXT, PATTERN, 255, "")         \
    COL(TEXT, GRADIENT, 255, "")        \
    COL(NUMTEXT, SEQ_NO, 0, "")         \
    COL(TEXT, TYPE, 255, "")            \
    COL(TEXT, TEXT1, 255, "")           \
    COL(NUMBER, SAMPLE, 2, "")          \
    COL(NUMBER, SAMPLE_MIN, 2, "")      \
    COL(NUMBER, SAMPLE_MAX, 2, "")      \
    COL(NUMBER, LC_MAX, 2, "")          \
    COL(TEXT, FACIES_CODE, 255, "")

class CFillTypesSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_FACIES_FILL_TYPES", CFILLTYPES_COLUMNS)
    explicit CFillTypesSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // What an empty leading field stands for: the identifier then follows in a field of its own.
    static constexpr const char* kPlaceholder = "=========================";

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // False when the database has a fill type of this group and fill identifier (or cannot tell).
    bool ShouldInsert() override;
};
