/*
 * Declares three recordsets, each with an X-macro column list bound to its table and each marked
 * with FERRUND_READS_AHEAD. The list order fixes the field indices that the matching Serialize
 * passes to ReadBoundFields, so an entry may not be moved without changing those ranges.
 */
#pragma once
// Hardware and samples of a well along its depth: casing strings, abandonment plugs and cores.
#include "db/table_class.h"

#define CCASINGSTRING_COLUMNS(COL)           \
    COL(TEXT, UWI, 255, "")                  \
    COL(NUMBER, ID, 0, "")                   \
    COL(TEXT, OBJ_TYPE, 255, "")             \
    COL(NUMBER, CASING_SIZE, 2, "")          \
    COL(NUMBER, HOLE_SIZE, 2, "")            \
    COL(TEXT, JOINTS, 40000, "")             \
    COL(NUMBER, JOINT_TOTAL, 0, "")          \
    COL(NUMBER, LANDED_DEPTH, 2, "")         \
    COL(DATE, CASING_DATE, 0, "")            \
    COL(DATE, PLUG_DOWN_DATE, 0, "")         \
    COL(TEXT, CEMENT_REMARK, 40000, "")      \
    COL(TEXT, REMARK, 40000, "")             \
    COL(NUMBER, DISPLAY_DEPTH, 2, "")        \
    COL(TEXT, SHOW_TEXT, 255, "")            \
    COL(TEXT, TEXT_ALIGN, 255, "")           \
    COL(TEXT, SHOW_LEFT, 255, "")            \
    COL(TEXT, SHOW_RIGHT, 255, "")           \
    COL(TEXT, ABRV, 255, "")                 \
    COL(NUMBER, POSX, 2, "")                 \
    COL(NUMBER, VIEW_SCALE, 0, "")

// Each row is keyed by UWI and ID.
class CCasingStringSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_CASING_STRING", CCASINGSTRING_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCasingStringSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// All 14 entries are read in one range with no version gate. PLUG_DOWN_DATE and PLUG_FELT_DATE are
// the two dates passed to NullIfRepaired.
#define CABANDONMENTPLUG_COLUMNS(COL)        \
    COL(TEXT, UWI, 255, "")                  \
    COL(TEXT, ID, 255, "")                   \
    COL(NUMBER, BASE_DEPTH, 2, "")           \
    COL(NUMBER, TOP_DEPTH, 2, "")            \
    COL(NUMBER, CEMENT_AMOUNT, 2, "")        \
    COL(NUMBER, CEMENT_VOLUME, 2, "")        \
    COL(NUMBER, CEMENT_DENSITY, 0, "")       \
    COL(TEXT, CEMENT_BLEND, 40000, "")       \
    COL(DATE, PLUG_DOWN_DATE, 0, "")         \
    COL(TEXT, LOGGING_COMPANY, 255, "")      \
    COL(TEXT, LOGGING_REP, 255, "")          \
    COL(NUMBER, PLUG_FELT_DEPTH, 0, "")      \
    COL(DATE, PLUG_FELT_DATE, 0, "")         \
    COL(TEXT, REMARK, 40000, "")

// Keyed by UWI and its text ID.
class CAbandonmentPlugSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_ABANDONMENT_PLUG", CABANDONMENTPLUG_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CAbandonmentPlugSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// There are 18 entries; FILL_RGB at index 17 is the only one that depends on the archive version,
// and it is 0 for files before 12.0.0.0. CORING_DATE is the one date checked.
#define CWELLCORE_COLUMNS(COL)               \
    COL(TEXT, UWI, 255, "")                  \
    COL(TEXT, ID, 255, "")                   \
    COL(DATE, CORING_DATE, 0, "")            \
    COL(TEXT, FORMATION, 255, "")            \
    COL(NUMBER, TOP_DEPTH, 2, "")            \
    COL(NUMBER, BASE_DEPTH, 2, "")           \
    COL(NUMBER, RECOVERED_AMOUNT, 2, "")     \
    COL(NUMBER, DIAMETER, 3, "")             \
    COL(TEXT, CORING_COMPANY, 255, "")       \
    COL(TEXT, CORING_REPS, 255, "")          \
    COL(TEXT, BIT_MAKE, 255, "")             \
    COL(TEXT, BIT_TYPE, 255, "")             \
    COL(TEXT, BIT_SERIAL_NO, 255, "")        \
    COL(NUMBER, BIT_OUTSIDE_DIAM, 3, "")     \
    COL(NUMBER, HOLE_SIZE, 3, "")            \
    COL(TEXT, REMARK, 40000, "")             \
    COL(TEXT, TQ_DIGITAL_CURVE_ID, 255, "")  \
    COL(NUMBER, FILL_RGB, 0, "")

// Keyed by UWI and its text ID, like the abandonment plugs.
class CWellCoreSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_CORE", CWELLCORE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CWellCoreSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
