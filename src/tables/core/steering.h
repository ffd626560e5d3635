/*
 * Declares four steering tables of a well, each a recordset whose column macro gives its binding
 * order: display curves with colour, line style, scales, grid, null handling and an optional
 * reference well; reference points by measured depth; zone lines by RSD depth with a label; and
 * segments over measured and RSD depth intervals. Every set keys its rows by UWI plus one or two
 * more columns, and its Serialize does nothing when storing.
 */
#pragma once
// Well steering: the curves shown, the reference points, the zone lines and the segments.
#include "db/table_class.h"

// REF_UWI stays last, at position 12, because files older than 2016.0.2.0 lack it and Serialize
// empties it for them. After reading, an empty NULL_VALUE becomes -999.25 and an empty SKIP_NULL
// becomes 0.
#define CSTEERCURVE_COLUMNS(COL)              \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, LAYER, 255, "")                 \
    COL(TEXT, ID, 255, "")                    \
    COL(NUMBER, CLR, 0, "")                   \
    COL(NUMBER, LINE_SIZE, 0, "")             \
    COL(NUMBER, LINE_TYPE, 0, "")             \
    COL(NUMBER, LSCALE, 0, "")                \
    COL(NUMBER, RSCALE, 0, "")                \
    COL(NUMBER, GRID_MIN, 0, "")              \
    COL(NUMBER, GRID_MAJ, 0, "")              \
    COL(NUMBER, NULL_VALUE, 2, "")            \
    COL(NUMBER, SKIP_NULL, 0, "")             \
    COL(TEXT, REF_UWI, 255, "")

class CSteerCurveSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_STEER_CURVES", CSTEERCURVE_COLUMNS)
    explicit CSteerCurveSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// IN_ZONE and OUT_ZONE, at positions 6 and 7, come only from files of 2016.0.1.0 or later; older
// files set both to 0.
#define CSTEERREF_COLUMNS(COL)                \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, MD_DEPTH, 2, "")              \
    COL(NUMBER, VS_DEPTH, 2, "")              \
    COL(NUMBER, DIP_ANGLE, 2, "")             \
    COL(NUMBER, AZIMUTH, 2, "")               \
    COL(NUMBER, TYPE_OFFSET, 2, "")           \
    COL(NUMBER, IN_ZONE, 2, "")               \
    COL(NUMBER, OUT_ZONE, 2, "")

class CSteerRefSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_STEER_REF", CSTEERREF_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSteerRefSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// A zone row is keyed by UWI and RSD_DEPTH, so two lines at one RSD depth of a well name the same
// row.
#define CSTEERZONE_COLUMNS(COL)               \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, RSD_DEPTH, 2, "")             \
    COL(NUMBER, CLR, 0, "")                   \
    COL(NUMBER, LINE_SIZE, 0, "")             \
    COL(NUMBER, LINE_TYPE, 0, "")             \
    COL(TEXT, LBLTXT, 255, "")                \
    COL(NUMBER, TOP_OF_ZONE, 0, "")           \
    COL(NUMBER, BASE_OF_ZONE, 0, "")

class CSteerZoneSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_STEER_ZONES", CSTEERZONE_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSteerZoneSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// Keyed by UWI and MD_TOP_DEPTH; all ten columns are read in every version.
#define CSEGMENT_COLUMNS(COL)                 \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, MD_TOP_DEPTH, 2, "")          \
    COL(NUMBER, MD_BASE_DEPTH, 2, "")         \
    COL(NUMBER, RSD_TOP_DEPTH, 2, "")         \
    COL(NUMBER, RSD_BASE_DEPTH, 2, "")        \
    COL(NUMBER, SEG_ANGLE, 2, "")             \
    COL(NUMBER, SEG_AZIMUTH, 2, "")           \
    COL(NUMBER, SEG_THROW, 2, "")             \
    COL(NUMBER, SEG_COLOR, 0, "")             \
    COL(NUMBER, SEG_ON, 0, "")

class CSegmentSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SEGMENTS", CSEGMENT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSegmentSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
