/*
 * Declares three record sets for core analysis pictures: groups with four colour numbers, analyses
 * with a graphic file, depth range, recovery and scale, and the sections of a picture with their
 * rectangle, box, orientation and locks. Each set takes its columns from a COL list and an
 * optional database. The three tables share UWI; an analysis row also carries a GROUP_ID, and a
 * section row both a GROUP_ID and a CORE_ANALYSIS_ID. Each set overrides Serialize and
 * BuildKeyFilter.
 */
#pragma once
// Core analysis displays: groups of analyses with their colours, the analyses (a picture of
// the core with its depth range and scale) and the sections of an analysis picture.
#include "db/table_class.h"

// The third COL argument is a text column's length and a number column's decimals, so the four
// colours are whole numbers.
#define CCOREANALYSISGROUP_COLUMNS(COL)       \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, ID, 255, "")                    \
    COL(NUMBER, CORECLR, 0, "")               \
    COL(NUMBER, RUBBLECLR, 0, "")             \
    COL(NUMBER, PRESERVEDCLR, 0, "")          \
    COL(NUMBER, LOSTCORECLR, 0, "")

// ID is a text column here, which fits the quoted ID that BuildWellIdKeyFilter puts in its filter.
class CCoreAnalysisGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_ANALYSIS_GROUP", CCOREANALYSISGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreAnalysisGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;

    // "UWI = '<uwi>' AND ID = '<id>'" when the UWI is not empty, else no key (the range data
    // uses it too).
    static void BuildWellIdKeyFilter(CFilter& filter, const CString& uwi, const CString& id);
};

// The depths, RECOVERED and SCALE_PCT keep two decimals; ORG_TOP_DEPTH is a second top depth held
// beside TOP_DEPTH.
#define CCOREANALYSIS_COLUMNS(COL)            \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, GROUP_ID, 255, "")              \
    COL(TEXT, ID, 255, "")                    \
    COL(TEXT, GRAPHIC_FILE, 255, "")          \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(NUMBER, RECOVERED, 2, "")             \
    COL(NUMBER, SCALE_PCT, 2, "")             \
    COL(NUMBER, ORG_TOP_DEPTH, 2, "")         \
    COL(NUMBER, NUM1, 2, "")                  \
    COL(NUMBER, NUM2, 2, "")                  \
    COL(TEXT, TXT1, 255, "")                  \
    COL(TEXT, TXT2, 255, "")

class CCoreAnalysisSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_ANALYSIS", CCOREANALYSIS_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreAnalysisSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};

// The picture rectangle, BOX_ID, ORIENT and the two locks are whole numbers; only the depth range
// keeps decimals.
#define CCOREANALYSISSECTIONS_COLUMNS(COL)    \
    COL(TEXT, UWI, 255, "")                   \
    COL(TEXT, GROUP_ID, 255, "")              \
    COL(TEXT, CORE_ANALYSIS_ID, 255, "")      \
    COL(TEXT, GRAPHIC_FILE, 255, "")          \
    COL(NUMBER, TOP_DEPTH, 2, "")             \
    COL(NUMBER, BASE_DEPTH, 2, "")            \
    COL(NUMBER, PIC_TOP, 0, "")               \
    COL(NUMBER, PIC_LEFT, 0, "")              \
    COL(NUMBER, PIC_BOTTOM, 0, "")            \
    COL(NUMBER, PIC_RIGHT, 0, "")             \
    COL(NUMBER, BOX_ID, 0, "")                \
    COL(NUMBER, ORIENT, 0, "")                \
    COL(TEXT, TYPE, 255, "")                  \
    COL(NUMBER, TOP_LOCK, 0, "")              \
    COL(NUMBER, BASE_LOCK, 0, "")

class CCoreAnalysisSectionsSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_CORE_ANALYSIS_SECTIONS", CCOREANALYSISSECTIONS_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CCoreAnalysisSectionsSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
