/*
 * Declares the recordsets of the log layout frame and the column lists their fields come from.
 * Each list is a macro taking a COL(kind, name, size, init) callback; FERRUND_TABLE takes the
 * table name and the list, and CProjectSet::CopyTo expands the same list to copy each field. The
 * configuration, track and layer display loaders read bound columns by index range, so those lists
 * must stay in file order, while the project loader reads by name.
 */
#pragma once
// The frame of a log layout, from the top down: the project, its log configurations, their
// tracks and the per-layer display values of a track. The layers themselves are in log_layer.h.
#include "db/table_class.h"

// The file order differs from this list: the three dates are read after OUTPUT_LITH_TP_ID, then
// SURVEY_SYS from 3.2 and TP_NAME from 12.0.0.0.
#define CPROJECT_COLUMNS(COL)                 \
    COL(TEXT, ID, 255, "")                    \
    COL(TEXT, OBJ_TYPE, 255, "")              \
    COL(TEXT, REMARK, 255, "")                \
    COL(TEXT, CREATOR, 255, "")               \
    COL(DATE, CREATION_DATE, 0, "today")      \
    COL(DATE, START_DATE, 0, "today")         \
    COL(DATE, END_DATE, 0, "today")           \
    COL(TEXT, CLIENT, 255, "")                \
    COL(TEXT, CLIENT_CONTACT_1, 255, "")      \
    COL(TEXT, CLIENT_CONTACT_2, 255, "")      \
    COL(TEXT, CONTRACTOR, 255, "")            \
    COL(TEXT, CONTRACTOR_CONTACT_1, 255, "")  \
    COL(TEXT, CONTRACTOR_CONTACT_2, 255, "")  \
    COL(TEXT, PRIMARY_UWI, 255, "")           \
    COL(TEXT, MEASURE_UNITS, 255, "")         \
    COL(TEXT, INPUT_LITH_TP_ID, 255, "")      \
    COL(TEXT, OUTPUT_LITH_TP_ID, 255, "")     \
    COL(TEXT, SURVEY_SYS, 255, "")            \
    COL(TEXT, TP_NAME, 255, "")

// OBJ_TYPE "horz" (in any case) marks a horizontal project; the layer loader asks for it.
class CProjectSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_PROJECT", CPROJECT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CProjectSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // Names a project by ID alone, and builds no key when the ID is empty.
    void BuildKeyFilter() override;
    // Copies every column into another project set.
    virtual void CopyTo(CProjectSet& other);
};

// Read whole as indexes 0 to 26 in every file version, so a column inserted or moved here misreads
// every later field.
#define CLOGCONFIG_COLUMNS(COL)               \
    COL(TEXT, PRJ_ID, 255, "")                \
    COL(TEXT, ID, 255, "")                    \
    COL(TEXT, REMARK, 255, "")                \
    COL(NUMBER, SEQ_NO, 0, "")                \
    COL(NUMBER, WORKSPACE_WIDTH, 2, "")       \
    COL(NUMBER, WORKSPACE_LENGTH, 2, "")      \
    COL(NUMBER, LOG_SCALE, 0, "")             \
    COL(NUMBER, LOG_INC, 5, "")               \
    COL(NUMBER, LOG_DEPTH, 2, "")             \
    COL(TEXT, GRID_INC_L_STYLE, 255, "")      \
    COL(NUMBER, GRID_INC_L_WIDTH, 0, "")      \
    COL(TEXT, GRID_MINOR_L_STYLE, 255, "")    \
    COL(NUMBER, GRID_MINOR_L_WIDTH, 0, "")    \
    COL(TEXT, GRID_MAJOR_L_STYLE, 255, "")    \
    COL(NUMBER, GRID_MAJOR_L_WIDTH, 0, "")    \
    COL(NUMBER, Y_GRID_INC, 5, "")            \
    COL(NUMBER, Y_GRID_MINOR, 5, "")          \
    COL(NUMBER, Y_GRID_MAJOR, 5, "")          \
    COL(TEXT, Y_GRID_TYPE, 255, "")           \
    COL(NUMBER, Y_GRID_CYCLE, 0, "")          \
    COL(NUMBER, FG_COLOR, 0, "")              \
    COL(NUMBER, BG_COLOR, 0, "")              \
    COL(TEXT, ACTIVE_TRACK_ID, 255, "")       \
    COL(TEXT, HEADER_DISPLAY, 255, "")        \
    COL(NUMBER, HEADER_LENGTH, 2, "")         \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")

class CLogConfigSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LOG_CONFIGURATION", CLOGCONFIG_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLogConfigSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void ClearFields() override;
    // Keys by PRJ_ID and ID, with no key when ID is empty.
    void BuildKeyFilter() override;
};

// Indexes 0-19 are read in one run. The three border flags after them are each read by name only
// from their file version, and are set to "Y" otherwise.
#define CLOGTRACK_COLUMNS(COL)                \
    COL(TEXT, PRJ_ID, 255, "")                \
    COL(TEXT, LOG_CONFIG_ID, 255, "")         \
    COL(TEXT, ID, 255, "")                    \
    COL(TEXT, REMARK, 255, "")                \
    COL(NUMBER, SEQ_NO, 0, "")                \
    COL(NUMBER, ORIGIN_X, 0, "")              \
    COL(NUMBER, ORIGIN_Y, 0, "")              \
    COL(NUMBER, WIDTH, 2, "")                 \
    COL(NUMBER, LENGTH, 2, "")                \
    COL(NUMBER, DEPTH_OFFSET, 2, "")          \
    COL(NUMBER, FG_COLOR, 0, "")              \
    COL(NUMBER, BG_COLOR, 0, "")              \
    COL(TEXT, DISPLAY, 255, "")               \
    COL(TEXT, ACTIVE_LAYER_ID, 255, "")       \
    COL(TEXT, HEADER_LINE_1, 255, "")         \
    COL(TEXT, FMT_HEADER_LINE_1, 255, "")     \
    COL(TEXT, HEADER_LINE_2, 255, "")         \
    COL(TEXT, FMT_HEADER_LINE_2, 255, "")     \
    COL(TEXT, HEADER_LINE_3, 255, "")         \
    COL(TEXT, FMT_HEADER_LINE_3, 255, "")     \
    COL(TEXT, LEFT_BORDER, 255, "Y")          \
    COL(TEXT, RIGHT_BORDER, 255, "Y")         \
    COL(TEXT, SHOW_HEADER_BORDER, 255, "Y")

class CLogTrackSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LOG_TRACK", CLOGTRACK_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLogTrackSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void ClearFields() override;
    // Returns the shared import method, as the layer set does.
    int GetImportMethod() override;
    // Keys by project, log configuration and track ID, with no key when ID is empty.
    void BuildKeyFilter() override;
};

// The loader's ranges are fixed: 0-5 are the key fields and REF_ID, 6-10 the texts and 11-15 the
// numbers, so these groups must keep their places.
#define CLAYERDISPLAY_COLUMNS(COL)            \
    COL(TEXT, PRJ_ID, 255, "")                \
    COL(TEXT, LOG_CONFIG_ID, 255, "")         \
    COL(TEXT, TRACK_ID, 255, "")              \
    COL(TEXT, ID, 255, "")                    \
    COL(NUMTEXT, OBJ_TYPE, 0, "")             \
    COL(TEXT, REF_ID, 255, "")                \
    COL(TEXT, TXT1, 255, "")                  \
    COL(TEXT, TXT2, 255, "")                  \
    COL(TEXT, TXT3, 255, "")                  \
    COL(TEXT, TXT4, 255, "")                  \
    COL(TEXT, TXT5, 255, "")                  \
    COL(NUMBER, NUM1, 5, "")                  \
    COL(NUMBER, NUM2, 5, "")                  \
    COL(NUMBER, NUM3, 5, "")                  \
    COL(NUMBER, NUM4, 5, "")                  \
    COL(NUMBER, NUM5, 5, "")

// ID is the layer's ID.
class CLayerDisplaySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LAYER_DISPLAY", CLAYERDISPLAY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CLayerDisplaySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // OBJ_TYPE goes into the key through AddNumberText, next to the project, configuration, track
    // and layer IDs.
    void BuildKeyFilter() override;
};
