#pragma once
// Pictures placed on a well's log, grouped by UWI and GROUP_ID and placed by depth.
#include "db/table_class.h"

#define CGRAPHICS_COLUMNS(COL)                  \
    COL(TEXT, UWI, 255, "")                     \
    COL(TEXT, GROUP_ID, 255, "")                \
    COL(NUMBER, TOP_DEPTH, 2, "")               \
    COL(NUMBER, SCALE, 0, "")                   \
    COL(NUMBER, ALIGNMENT, 2, "")               \
    COL(NUMBER, BASE_DEPTH, 2, "")              \
    COL(NUMBER, LOCK_ASPECT, 0, "")             \
    COL(NUMBER, LOCK_BOTTOM, 0, "")             \
    COL(TEXT, REMARK, 255, "")                  \
    COL(NUMBER, GRAPHICS_POSX, 4, "")           \
    COL(LONGBIN, GRAPHIC, 0, "")

class CGraphicsSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_GRAPHICS", CGRAPHICS_COLUMNS)
    explicit CGraphicsSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // False when a picture is already stored at the same UWI, group and top depth.
    bool ShouldInsert() override;
};
