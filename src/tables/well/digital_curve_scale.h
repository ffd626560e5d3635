#pragma once
// Display scales of a well's digital curves over depth ranges.
#include "db/table_class.h"

#define CDIGITALCURVESCALE_COLUMNS(COL)    \
    COL(TEXT, UWI, 255, "")                \
    COL(TEXT, CURVE_ID, 255, "")           \
    COL(NUMBER, TOP_DEPTH, 5, "")          \
    COL(NUMBER, BOTTOM_DEPTH, 5, "")       \
    COL(TEXT, BACKUP_SCALE_TYPE, 255, "")  \
    COL(TEXT, MATRIX, 255, "")             \
    COL(TEXT, VERT_SCALE_RATIO, 255, "")   \
    COL(TEXT, TRANSFORM_TYPE, 255, "")     \
    COL(NUMBER, LEFT_SCALE, 5, "")         \
    COL(NUMBER, RIGHT_SCALE, 5, "")

class CDigitalCurveScaleSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_DIGITAL_CURVE_SCALE", CDIGITALCURVESCALE_COLUMNS)
    explicit CDigitalCurveScaleSet(CDatabase* db = nullptr) : CExtRecordset(db) {
        InitColumns();
        m_bSaveRecord = true;
    }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // On ORACLE a scale row is stored only when its curve is in TQ_DIGITAL_CURVE.
    bool ShouldInsert() override { return m_bSaveRecord; }

private:
    bool CurveExists(const CString& curveId);
};
