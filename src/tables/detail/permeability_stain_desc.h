/*
 * Declares four recordsets, each bound by its column macro to one table; a column's place in its
 * macro is its binding position, which the ranges given to ReadBoundFields and EmptyBoundFields
 * count. Serialize loads one archive record into the bound members and BuildKeyFilter names the
 * row that record matches.
 */
#pragma once
// Interval tables of a well's geological description: permeability shares of core intervals,
// permeability types, oil stains, and the description texts of intervals.
#include "db/table_class.h"

// Ten columns, bindings 0 to 9: Serialize reads or empties the range 0..10, so a column added here
// falls outside it unless that bound changes.
#define CCOREPERMEABILITY_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")            \
    COL(NUMBER, TOP_DEPTH, 2, "")      \
    COL(NUMBER, BASE_DEPTH, 2, "")     \
    COL(TEXT, GROUP_ID, 255, "")       \
    COL(NUMBER, A_TYPE_PCT, 0, "")     \
    COL(NUMBER, B_TYPE_PCT, 0, "")     \
    COL(NUMBER, C_TYPE_PCT, 0, "")     \
    COL(NUMBER, D_TYPE_PCT, 0, "")     \
    COL(NUMBER, ONE_TYPE_PCT, 0, "")   \
    COL(NUMBER, TWO_TYPE_PCT, 0, "")

// Files before 5.1.1 carry no fields for it.
class CCorePermeabilitySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_PERMEABILITY", CCOREPERMEABILITY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCorePermeabilitySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// GROUP_ID is binding 3 and PERMEABILITY_TYPE binding 4, but the archive carries the type first,
// which is why Serialize reads these two by name.
#define CGEOPERMEABILITY_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")           \
    COL(NUMBER, TOP_DEPTH, 2, "")     \
    COL(NUMBER, BASE_DEPTH, 2, "")    \
    COL(TEXT, GROUP_ID, 255, "")      \
    COL(TEXT, PERMEABILITY_TYPE, 255, "")

// Files before 5.1.1 carry no fields for it.
class CGeoPermeabilitySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GEO_PERMEABILITY", CGEOPERMEABILITY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CGeoPermeabilitySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// GROUP_ID is a NUMBER here, unlike the text group IDs of the two permeability tables, so the
// shared key writes it unquoted.
#define COILSTAIN_COLUMNS(COL)     \
    COL(TEXT, UWI, 255, "")        \
    COL(NUMBER, TOP_DEPTH, 2, "")  \
    COL(NUMBER, BASE_DEPTH, 2, "") \
    COL(NUMBER, COLOR, 0, "")      \
    COL(TEXT, TYPE, 255, "")       \
    COL(NUMBER, GROUP_ID, 0, "")

// Files before 5.0 carry no fields for it.
class COilStainSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_OIL_STAINS", COILSTAIN_COLUMNS)
    FERRUND_READS_AHEAD
    explicit COilStainSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// Bindings 0 to 8 are read from every file, 9 to 11 only from version 3.1 on; TEXT and LONG_TEXT
// take up to 40000 characters.
#define CGEOLOGYDESCTEXT_COLUMNS(COL)    \
    COL(TEXT, UWI, 255, "")              \
    COL(NUMBER, TOP_DEPTH, 2, "")        \
    COL(NUMBER, BASE_DEPTH, 2, "")       \
    COL(TEXT, HEADING, 255, "")          \
    COL(NUMBER, ROCK_PCT, 0, "")         \
    COL(TEXT, DESC_TYPE, 255, "")        \
    COL(TEXT, TEXT, 40000, "")           \
    COL(TEXT, LONG_HEADING, 255, "")     \
    COL(TEXT, LONG_TEXT, 40000, "")      \
    COL(TEXT, PL_ROCK_TYPE, 255, "")     \
    COL(TEXT, PL_ROCK_MODIFIER, 255, "") \
    COL(TEXT, PL_ROCK_COLOR, 255, "")

// Keyed by UWI, depths and HEADING, with no group term, unlike the other three interval tables.
class CGeologyDescTextSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GEOLOGY_DESC_TEXT", CGEOLOGYDESCTEXT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CGeologyDescTextSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
