/*
 * Declares the layer recordset. Its loader reads the first 41 columns in one run and each later
 * column by name, each behind its own file version test, with a default or empty value for older
 * files. A layer row is keyed by project, log configuration, track and layer ID, and it has no key
 * when its ID is empty. For older files the bit mask is rebuilt from OBJ_TYPE and, through
 * IsProjectHorizontal, from the stored project row, so a project not yet in the database makes its
 * layers count as vertical.
 */
#pragma once
// The layers of a log layout: one display (a curve, a lithology column, annotations, a survey...)
// placed in a track of a log configuration of a project.
#include "db/table_class.h"

// Indexes 0 to 40 (PRJ_ID to UWI) are read as one run and must stay in file order. The columns
// from SCALE_CHANGES on are read one by one, and in the file MDT_RUN_NO comes before MULTI_ID,
// although it follows it here.
#define CLOGLAYER_COLUMNS(COL)                  \
    COL(TEXT, PRJ_ID, 255, "")                  \
    COL(TEXT, LOG_CONFIG_ID, 255, "")           \
    COL(TEXT, TRACK_ID, 255, "")                \
    COL(TEXT, ID, 255, "")                      \
    COL(TEXT, REMARK, 255, "")                  \
    COL(NUMBER, OBJ_TYPE, 0, "")                \
    COL(NUMTEXT, DATASET, 0, "")                \
    COL(NUMBER, SEQ_NO, 0, "")                  \
    COL(NUMBER, FG_COLOR, 0, "")                \
    COL(NUMBER, BG_COLOR, 0, "")                \
    COL(TEXT, DISPLAY, 255, "")                 \
    COL(NUMBER, DISPLAY_FORMAT, 0, "")          \
    COL(NUMBER, DEPTH_OFFSET, 2, "")            \
    COL(TEXT, MEASURE_UNITS, 255, "")           \
    COL(TEXT, Y_GRID_STYLE, 255, "")            \
    COL(TEXT, Y_SCALE_DIRECTION, 255, "")       \
    COL(TEXT, Y_GRID_ALIGNMENT, 255, "")        \
    COL(NUMBER, X_INC_CYCLE, 0, "")             \
    COL(NUMBER, X_MINOR_CYCLE, 0, "")           \
    COL(NUMBER, X_MAJOR_CYCLE, 0, "")           \
    COL(TEXT, X_GRID_TYPE, 255, "")             \
    COL(NUMBER, X_GRID_CYCLE, 0, "")            \
    COL(TEXT, X_GRID_STYLE, 255, "")            \
    COL(TEXT, X_SCALE_DIRECTION, 255, "")       \
    COL(TEXT, X_GRID_ALIGNMENT, 255, "")        \
    COL(NUMBER, X_GRID_LEFT_SCALE, 5, "")       \
    COL(NUMBER, X_GRID_RIGHT_SCALE, 5, "")      \
    COL(TEXT, X_GRID_SCALE_UNITS, 255, "")      \
    COL(TEXT, LINE_PATTERN, 255, "")            \
    COL(NUMBER, LINE_WIDTH, 2, "")              \
    COL(TEXT, LINE_STYLE, 255, "")              \
    COL(NUMBER, LINE_COLOR, 0, "")              \
    COL(TEXT, X_GRID_DISPLAY, 255, "")          \
    COL(TEXT, Y_GRID_DISPLAY, 255, "")          \
    COL(TEXT, X_SCALE_DISPLAY, 255, "")         \
    COL(TEXT, TQ_DIGITAL_CURVE_ID, 255, "")     \
    COL(TEXT, PPDM_DIGITAL_CURVE_ID, 255, "")   \
    COL(TEXT, LITH_LOG_ID, 255, "")             \
    COL(TEXT, ANNOTATION_GROUP_ID, 255, "")     \
    COL(TEXT, DIR_SURVEY_ID, 255, "")           \
    COL(TEXT, UWI, 255, "")                     \
    COL(TEXT, SCALE_CHANGES, 255, "")           \
    COL(TEXT, POINT_INDICATOR, 255, "")         \
    COL(TEXT, BACKUP_SCALE, 255, "")            \
    COL(NUMBER, SCALE_INTERVAL, 3, "")          \
    COL(NUMBER, SCALE_START, 3, "")             \
    COL(NUMBER, BITMASK, 0, "")                 \
    COL(TEXT, LITHO_FACIES_ID, 255, "")         \
    COL(TEXT, PERCENT_ID, 255, "")              \
    COL(TEXT, GRAPHICS_ID, 255, "")             \
    COL(TEXT, CORE_PLUG_DATA_ID, 255, "")       \
    COL(TEXT, DIP_ID, 255, "")                  \
    COL(NUMBER, X_GRID_LEFT_SCALE2, 5, "")      \
    COL(NUMBER, X_GRID_RIGHT_SCALE2, 5, "")     \
    COL(TEXT, MULTI_ID, 255, "")                \
    COL(NUMBER, MDT_RUN_NO, 0, "")              \
    COL(TEXT, VISUAL_GROUP_ID, 255, "")         \
    COL(TEXT, GENERIC_SYMBOL_ID, 255, "")       \
    COL(TEXT, DISPLAY_SCALE_LINE, 255, "")      \
    COL(TEXT, CORE_ANALYSIS_GROUP_ID, 255, "")

class CLogLayerSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LOG_LAYER", CLOGLAYER_COLUMNS)
    explicit CLogLayerSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // Empties every bound column, from index 0 up to m_nFields.
    void ClearFields() override;
    int GetImportMethod() override;
    void BuildKeyFilter() override;

    // True when the stored project of PRJ_ID is horizontal (its OBJ_TYPE is "horz" in any case);
    // a missing project counts as not horizontal. Reads the project's row afresh on every call.
    bool IsProjectHorizontal();
};
