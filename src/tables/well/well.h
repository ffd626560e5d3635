/*
 * Declares the well header recordset over TQ_WELL and two companion recordsets whose only column
 * is UWI. Each column list is an X-macro handed to FERRUND_TABLE, and each entry gives a kind, a
 * name, a size and a default text. The entry order is the binding order, and Serialize passes its
 * indices to ReadBoundFields.
 */
#pragma once
// The well header and its two companion tables.
#include "db/table_class.h"

// UWI is index 0 and REMARK is 67; WELL_STATUS (68) through SURFACE_LOCATION (77) are read only
// from the versions Serialize names, so a column added at the end needs its own gate there. The
// numeric columns up to 67 default to "-1", while the later ones default to empty text.
#define CWELL_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "") \
    COL(TEXT, STORAGE_UNITS, 255, "") \
    COL(TEXT, AGENT, 255, "") \
    COL(TEXT, LICENSEE, 255, "") \
    COL(TEXT, OPERATOR, 255, "") \
    COL(TEXT, SURFACE_LONGITUDE, 255, "") \
    COL(TEXT, SURFACE_LATITUDE, 255, "") \
    COL(TEXT, SURFACE_NS, 255, "") \
    COL(TEXT, SURFACE_EW, 255, "") \
    COL(TEXT, BASE_LONGITUDE, 255, "") \
    COL(TEXT, BASE_LATITUDE, 255, "") \
    COL(TEXT, BASE_NS, 255, "") \
    COL(TEXT, BASE_EW, 255, "") \
    COL(TEXT, TERMINATING_FORM, 255, "") \
    COL(TEXT, CONFIDENTIAL_FORM, 255, "") \
    COL(TEXT, ASSIGNED_FIELD, 255, "") \
    COL(NUMBER, CONF_INDEX_RATIO, 0, "-1") \
    COL(NUMBER, CONF_INDEX_LEVEL, 0, "-1") \
    COL(NUMBER, WHIPSTOCK_DEPTH, 0, "-1") \
    COL(TEXT, WELL_NO, 255, "") \
    COL(TEXT, WELL_NAME, 255, "") \
    COL(TEXT, WATER_DEPTH_REF, 255, "") \
    COL(NUMBER, WATER_DEPTH, 0, "-1") \
    COL(NUMBER, TVD_DEPTH, 2, "-1") \
    COL(DATE, SPUD_DATE, 0, "") \
    COL(TEXT, SHORT_NAME, 255, "") \
    COL(DATE, RIG_RELEASE_DATE, 0, "") \
    COL(NUMBER, REF_ELEV, 0, "-1") \
    COL(TEXT, PROVINCE_STATE, 255, "") \
    COL(TEXT, PROPRIETARY_IND, 255, "") \
    COL(NUMBER, PLUGBACK_DEPTH, 0, "-1") \
    COL(TEXT, PLOT_SYMBOL, 255, "") \
    COL(TEXT, DISTRICT, 255, "") \
    COL(TEXT, DISCOVERY_IND, 255, "") \
    COL(TEXT, DEVIATION_IND, 255, "") \
    COL(TEXT, COUNTY, 255, "") \
    COL(TEXT, COUNTRY, 255, "") \
    COL(TEXT, CONFIDLTY_TYPE, 255, "") \
    COL(DATE, CONFIDLTY_RM_DATE, 0, "") \
    COL(TEXT, CONFIDLTY_IND, 255, "") \
    COL(TEXT, PLOT_NAME, 255, "") \
    COL(TEXT, ORIGINAL_UNITS, 255, "") \
    COL(TEXT, LEASE_NUMBER, 255, "") \
    COL(TEXT, LEASE_NAME, 255, "") \
    COL(NUMBER, KB_ELEV, 0, "-1") \
    COL(TEXT, INITIAL_CLASS, 255, "") \
    COL(TEXT, HOLE_DIRECTION, 255, "") \
    COL(NUMBER, GROUND_ELEV, 0, "-1") \
    COL(TEXT, GOVT_ASSIGN_NUMBER, 255, "") \
    COL(TEXT, GEOLOGIC_PROVINCE, 255, "") \
    COL(DATE, FINAL_DRILL_DATE, 0, "") \
    COL(TEXT, FIELD_POOL_WILDCAT, 255, "") \
    COL(TEXT, FAULTED_IND, 255, "") \
    COL(TEXT, ELEVATION_REF, 255, "") \
    COL(NUMBER, DRILL_TOTAL_DEPTH, 2, "-1") \
    COL(TEXT, DISTRICT_NUMBER, 255, "") \
    COL(NUMBER, CONFIDLTY_DEPTH, 0, "-1") \
    COL(NUMBER, CASING_FLANGE_ELEV, 0, "-1") \
    COL(NUMBER, CONFIDENCE_INDEX, 0, "-1") \
    COL(TEXT, CLASS, 255, "") \
    COL(NUMBER, CUT, 0, "-1") \
    COL(NUMBER, FILL, 0, "-1") \
    COL(NUMBER, KB_TO_GROUND, 0, "-1") \
    COL(NUMBER, STEEL_LINE_DEPTH, 2, "-1") \
    COL(NUMBER, STEEL_LINE_TVD, 2, "-1") \
    COL(NUMBER, LOGGER_DEPTH, 2, "-1") \
    COL(NUMBER, LOGGER_TVD, 2, "-1") \
    COL(TEXT, REMARK, 40000, "") \
    COL(TEXT, WELL_STATUS, 255, "") \
    COL(NUMBER, UTM_NORTH, 2, "") \
    COL(NUMBER, UTM_EAST, 2, "") \
    COL(TEXT, HOLE_ID, 255, "") \
    COL(TEXT, ICP_LONGITUDE, 255, "") \
    COL(TEXT, ICP_LATITUDE, 255, "") \
    COL(TEXT, ICP_NS, 255, "") \
    COL(TEXT, ICP_EW, 255, "") \
    COL(NUMBER, RIG_NO, 0, "") \
    COL(TEXT, SURFACE_LOCATION, 255, "")

class CWellSet : public CExtRecordset {
public:
    // Binds table TQ_WELL to the list; members such as m_UWI and m_WELL_NAME that well.cpp uses
    // carry the entry names.
    FERRUND_TABLE("TQ_WELL", CWELL_COLUMNS)
    explicit CWellSet(CDatabase* db = nullptr) : CExtRecordset(db) {
        // The columns are set up first, then OnNewRecord zeroes the row-scoped values, so a fresh
        // recordset starts as a new record does.
        InitColumns();
        OnNewRecord();
    }

    void Serialize(CArchive& ar) override;
    // The well's UWI and name it notes are the last record's again once that is read.
    bool ReadsAheadFreely() const override { return true; }
    CString GetColumnCaption(const CString& column) override;
    // Both return the column as last read; once Serialize has run, these are the values with
    // trailing whitespace trimmed.
    CString GetUWI() override { return m_UWI; }
    CString GetWellName() override { return m_WELL_NAME; }
    void OnNewRecord() override;
    void BuildKeyFilter() override;

    // Row-scoped values beside the columns; nothing on the import road reads them.
    int32_t m_nRowValue1 = 0;
    int32_t m_nRowValue2 = 0;
    int32_t m_nRowValue3 = 0;
    CString m_strRowText;
};

// A single UWI entry, the list both companion tables use.
#define CWELLUWI_COLUMNS(COL) COL(TEXT, UWI, 255, "")

// The companion tables hold one row per well, of which only the UWI is written here.
class CWell2Set : public CExtRecordset {
public:
    // Neither companion overrides Serialize or BuildKeyFilter here; they differ only in their
    // table name.
    FERRUND_TABLE("TQ_WELL_2", CWELLUWI_COLUMNS)
    explicit CWell2Set(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }
};

class CWell3Set : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_WELL_3", CWELLUWI_COLUMNS)
    explicit CWell3Set(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }
};
