#pragma once
// Percent tracks: the fills ("TQ_PERCENT_FILL") and the depth intervals drawn with them
// ("TQ_PERCENT_LAYER").
#include "db/table_class.h"
#include "db/table_extras.h"

#include <cstdint>
#include <vector>

#define CPERCENTFILL_COLUMNS(COL)      \
    COL(TEXT, ID, 255, "")             \
    COL(TEXT, LOG_ID, 255, "")         \
    COL(NUMBER, BG_COLOR_RED, 0, "")   \
    COL(NUMBER, BG_COLOR_GREEN, 0, "") \
    COL(NUMBER, BG_COLOR_BLUE, 0, "")  \
    COL(NUMBER, FG_COLOR_RED, 0, "")   \
    COL(NUMBER, FG_COLOR_GREEN, 0, "") \
    COL(NUMBER, FG_COLOR_BLUE, 0, "")  \
    COL(TEXT, PATTERN, 255, "")        \
    COL(TEXT, GRADIENT, 255, "")

// Files before 7.1 carry fills in an older layout that names no log: such a record becomes one
// held line for the archive reader, which stores it once the project (and so the log) is in.
class CPercentFillSet : public CExtRecordset, public IPercentFillRows {
public:
    FERRUND_TABLE("TQ_PERCENT_FILL", CPERCENTFILL_COLUMNS)
    explicit CPercentFillSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // A record of the old layout travels only in its held line: no row of its own.
    bool ShouldInsert() override;

    void SetHeaderLogName(const CString& logName) override { m_strHeaderLogName = logName; }
    const std::vector<CString>& GetLegacyRows() const override { return m_arrLegacyRows; }

    // True when the file's records have the old layout.
    bool IsLegacyLayout() const { return IsOldPercentFillLayout(m_strVersion); }

    CString m_strHeaderLogName;
    // One line per old-layout record, in record order: BG blue|BG green|BG red|FG blue|FG green|
    // FG red|gradient|ID|pattern|header log name.
    std::vector<CString> m_arrLegacyRows;

private:
    // Where the last held line's record starts: the update mode reads each record twice, and
    // the second reading must not hold the record again.
    uint64_t m_nLastLegacyPos = UINT64_MAX;
};

#define CPERCENT_COLUMNS(COL)      \
    COL(TEXT, ID, 255, "")         \
    COL(TEXT, UWI, 255, "")        \
    COL(NUMBER, TOP_DEPTH, 2, "")  \
    COL(NUMBER, BASE_DEPTH, 2, "") \
    COL(NUMBER, PCTVAL, 0, "")

class CPercentSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_PERCENT_LAYER", CPERCENT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CPercentSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
