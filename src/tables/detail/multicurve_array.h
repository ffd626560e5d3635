#pragma once
// Multicurve arrays: groups of a well's curves drawn as one coloured band, and their member curves.
#include "db/table_class.h"

// The key of both tables: the well and the group, the group ID empty or not.
void BuildMultiArrayKeyFilter(CFilter& filter, const CString& uwi, const CString& groupId);

#define CMULTIARRAYGROUP_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")           \
    COL(TEXT, GROUP_ID, 255, "")      \
    COL(NUMBER, RIGHT_SCALE, 5, "")   \
    COL(NUMBER, LEFT_SCALE, 5, "")    \
    COL(TEXT, UNITS, 255, "")         \
    COL(TEXT, ID, 255, "")            \
    COL(NUMBER, FROM_RGB, 0, "")      \
    COL(NUMBER, TO_RGB, 0, "")        \
    COL(TEXT, REMARK, 255, "")        \
    COL(NUMBER, MID_RGB, 0, "")

class CMultiArrayGroupSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MULTICURVE_ARRAY_GROUP", CMULTIARRAYGROUP_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMultiArrayGroupSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override { BuildMultiArrayKeyFilter(m_strKeyFilter, m_UWI, m_GROUP_ID); }
};

#define CMULTIARRAY_COLUMNS(COL)  \
    COL(TEXT, UWI, 255, "")       \
    COL(TEXT, GROUP_ID, 255, "")  \
    COL(TEXT, CURVE_ID, 255, "")  \
    COL(NUMBER, SEQ, 0, "")

class CMultiArraySet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_MULTICURVE_ARRAY", CMULTIARRAY_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CMultiArraySet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    // A group's member curves follow in their order.
    void BuildKeyFilter() override {
        BuildMultiArrayKeyFilter(m_strKeyFilter, m_UWI, m_GROUP_ID);
        m_strKeyFilter.AddNumber("SEQ", m_SEQ.m_strText);
    }
};
