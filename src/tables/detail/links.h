#pragma once
// Files linked to a log at a depth and position. Files of 12.0.0.0 and later carry the linked
// file itself, which is written into "Linked_Files" under the home directory; the row then
// points there instead of at the exporting system's folder.
#include "db/table_class.h"

#define CLINKS_COLUMNS(COL)          \
    COL(TEXT, UWI, 255, "")          \
    COL(TEXT, LOG_ID, 255, "")       \
    COL(NUMBER, LINKDEPTH, 2, "")    \
    COL(NUMBER, LINKXPOS, 2, "")     \
    COL(TEXT, LINK_PATH, 255, "")    \
    COL(TEXT, LINK_FILE, 255, "")    \
    COL(TEXT, LINK_REMARK, 255, "")

class CLinksSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_LINKS", CLINKS_COLUMNS)
    explicit CLinksSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;

    // The linked file of the current record.
    CByteArray m_arrLinkFile;
};
