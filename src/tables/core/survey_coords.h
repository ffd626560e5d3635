/*
 * Declares the survey-coordinate recordset of a well, whose columns bind in macro order. Its
 * Serialize reads positions 0 to 22 from every file, and COORD_TYPE only from files of 2016.0.2.0
 * on. Its key is UWI together with COORD_TYPE.
 */
#pragma once
// A well's location in survey-system terms: easting and northing, unit, block, section,
// township, range, meridian, map series and sheet, and degrees, minutes and seconds.
#include "db/table_class.h"

// COORD_TYPE must stay last, at position 23: the other 23 columns are read as one block, and files
// older than 2016.0.2.0 get the value 1.
#define CSURVEYCOORDS_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                   \
    COL(NUMBER, EAST, 2, "")                  \
    COL(NUMBER, NORTH, 2, "")                 \
    COL(NUMBER, UNIT, 0, "")                  \
    COL(TEXT, CORNER, 255, "")                \
    COL(TEXT, BLOCK, 255, "")                 \
    COL(TEXT, QRT_UNIT, 255, "")              \
    COL(NUMBER, ROAD, 2, "")                  \
    COL(NUMBER, TWN, 0, "")                   \
    COL(NUMBER, SEC, 0, "")                   \
    COL(NUMBER, SERIES, 2, "")                \
    COL(NUMBER, SHEET, 2, "")                 \
    COL(NUMBER, NS_CORNER, 2, "")             \
    COL(NUMBER, EW_CORNER, 2, "")             \
    COL(TEXT, AREA, 255, "")                  \
    COL(NUMBER, DEG_N, 6, "")                 \
    COL(NUMBER, MIN_N, 6, "")                 \
    COL(NUMBER, SEC_N, 6, "")                 \
    COL(NUMBER, DEG_W, 6, "")                 \
    COL(NUMBER, MIN_W, 6, "")                 \
    COL(NUMBER, SEC_W, 6, "")                 \
    COL(NUMBER, MERIDIAN, 0, "")              \
    COL(NUMBER, RANGE, 0, "")                 \
    COL(NUMBER, COORD_TYPE, 0, "")

class CSurveyCoordsSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SURVEY_COORDS", CSURVEYCOORDS_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSurveyCoordsSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // COORD_TYPE is part of the key, so the default of 1 given to older files decides which row
    // they update.
    void BuildKeyFilter() override;
};
