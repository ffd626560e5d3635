/*
 * Declares the four detailed-lithology recordsets of a well, each binding its macro's columns in
 * order. Groups are named by GROUP_ID. Entries carry up to four MD/TVD pairs with a rock type,
 * modifier, colour and SEQ_NO. Scales hold a backup scale type and left and right values over a
 * top and a base depth. Accessories sit at one MD/TVD point. Every table starts with UWI and
 * GROUP_ID, which link each row to its group.
 */
#pragma once
// A well's detailed lithology: groups, the entries with their depth pairs and colours, the
// scale of each group over a depth range, and accessories within a group.
#include "db/table_class.h"

#define CDETLITHOLOGYGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")             \
    COL(TEXT, GROUP_ID, 255, "")

class CDetLithologyGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DET_LITHOLOGY_GROUP", CDETLITHOLOGYGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDetLithologyGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// An entry is keyed by UWI, GROUP_ID and SEQ_NO, not by its depths, so SEQ_NO tells the entries of
// a group apart.
#define CDETLITHOLOGY_COLUMNS(COL)        \
    COL(TEXT, UWI, 255, "")               \
    COL(TEXT, GROUP_ID, 255, "")          \
    COL(NUMBER, MD_1, 2, "")              \
    COL(NUMBER, TVD_1, 2, "")             \
    COL(NUMBER, MD_2, 2, "")              \
    COL(NUMBER, TVD_2, 2, "")             \
    COL(NUMBER, MD_3, 2, "")              \
    COL(NUMBER, TVD_3, 2, "")             \
    COL(NUMBER, MD_4, 2, "")              \
    COL(NUMBER, TVD_4, 2, "")             \
    COL(TEXT, MAJOR_ROCK_TYPE, 255, "")   \
    COL(TEXT, ROCK_MODIFIER, 255, "")     \
    COL(TEXT, COLOR, 255, "")             \
    COL(NUMBER, SEQ_NO, 0, "")

// Keeps the base key filter (the set's own filter, empty on import).
class CDetLithologySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DET_LITHOLOGY", CDETLITHOLOGY_COLUMNS)
    explicit CDetLithologySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// Keyed by UWI, GROUP_ID, TOP_DEPTH and BASE_DEPTH, and only when both depths are present.
#define CDETLITHSCALE_COLUMNS(COL)          \
    COL(TEXT, UWI, 255, "")                 \
    COL(TEXT, GROUP_ID, 255, "")            \
    COL(NUMBER, TOP_DEPTH, 2, "")           \
    COL(NUMBER, BASE_DEPTH, 2, "")          \
    COL(TEXT, BACKUP_SCALE_TYPE, 255, "")   \
    COL(NUMBER, LEFT_SCALE, 5, "")          \
    COL(NUMBER, RIGHT_SCALE, 5, "")

class CDetLithScaleSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DET_LITHOLOGY_SCALE", CDETLITHSCALE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDetLithScaleSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};

// Keyed by UWI, GROUP_ID and MD. TVD, CATEGORY and OBJ_TYPE take no part, so two accessories at
// one MD of a group name the same row.
#define CDETACCESSORY_COLUMNS(COL)   \
    COL(TEXT, UWI, 255, "")          \
    COL(TEXT, GROUP_ID, 255, "")     \
    COL(NUMBER, MD, 2, "")           \
    COL(NUMBER, TVD, 2, "")          \
    COL(TEXT, CATEGORY, 255, "")     \
    COL(TEXT, OBJ_TYPE, 255, "")

// Keeps the base key filter (the set's own filter, empty on import).
class CDetAccessorySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DET_ACCESSARY", CDETACCESSORY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CDetAccessorySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
