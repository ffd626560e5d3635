#pragma once
// The text annotations of a well's logs and the font descriptions they use.
#include "db/table_class.h"

#include <unordered_map>

#define CRTFANNOTATION_COLUMNS(COL)             \
    COL(TEXT, UWI, 255, "")                     \
    COL(TEXT, GROUP_ID, 255, "")                \
    COL(NUMBER, ID, 0, "")                      \
    COL(TEXT, TEXT_DESC, 40000, "")             \
    COL(NUMBER, TEXT_X, 4, "")                  \
    COL(NUMBER, TEXT_Y, 2, "")                  \
    COL(NUMBER, TEXT_RIGHT, 4, "")              \
    COL(NUMBER, TEXT_BOTTOM, 4, "")             \
    COL(TEXT, TEXT_DISPLAY, 255, "")            \
    COL(TEXT, TEXT_ALIGNMENT, 255, "")          \
    COL(TEXT, TEXT_BOLD, 255, "")               \
    COL(TEXT, TEXT_ITALIC, 255, "")             \
    COL(TEXT, TEXT_UNDERLINE, 255, "")          \
    COL(NUMBER, TEXT_COLOR, 0, "")              \
    COL(TEXT, HEADING_BOLD, 255, "")            \
    COL(TEXT, HEADING_ITALIC, 255, "")          \
    COL(TEXT, HEADING_UNDERLINE, 255, "")       \
    COL(NUMBER, HEADING_COLOR, 0, "")           \
    COL(TEXT, HEADING_IND, 255, "")             \
    COL(NUMBER, FONT_SIZE, 0, "")               \
    COL(TEXT, BOX_DISPLAY, 255, "")             \
    COL(TEXT, BOX_ALIGNMENT, 255, "")           \
    COL(NUMBER, LINE_HEAD_X, 4, "")             \
    COL(NUMBER, LINE_HEAD_Y, 2, "")             \
    COL(TEXT, LINE_HEAD_ARROW, 255, "")         \
    COL(NUMBER, LINE_TAIL_X, 4, "")             \
    COL(NUMBER, LINE_TAIL_Y, 2, "")             \
    COL(TEXT, LINE_TAIL_ARROW, 255, "")         \
    COL(TEXT, LINE_DISPLAY, 255, "")            \
    COL(NUMBER, DISPLAY_SCALE, 0, "")           \
    COL(TEXT, LINE_STYLE, 255, "")              \
    COL(NUMBER, LINE_THICKNESS, 0, "")          \
    COL(TEXT, LINE_HEAD_END, 255, "")           \
    COL(TEXT, LINE_TAIL_END, 255, "")

// Annotations never keep the file's IDs: each gets the next free ID of its UWI and group.
// The reader makes one set per section, so the numbering below lives for one section.
class CRTFAnnotationSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_RTF_ANNOTATION", CRTFANNOTATION_COLUMNS)
    explicit CRTFAnnotationSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
    // ID = one more than the highest stored ID of the row's UWI and group (1 when there is
    // none); false after a database error, which is shown and leaves ID as it was.
    bool AssignNewID() override;
    int GetImportMethod() override;

    // UWI + " " + GROUP_ID -> the text of the ID last given to that group by this set.
    std::unordered_map<CString, CString> m_mapLastID;
};

// The highest annotation ID of a selection; only the annotation set uses it.
class CRTFAnnotationMaxIDSet : public CExtRecordset {
public:
    explicit CRTFAnnotationMaxIDSet(CDatabase* db = nullptr) : CExtRecordset(db) {
        m_MAX_ID.SetText("");
        m_MAX_ID.SetPrecision(0);
        m_nFields = 1;
    }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Number(pFX, "MAX(ID)", m_MAX_ID);
    }
    CString GetDefaultSQL() override { return "TQ_RTF_ANNOTATION"; }
    CString GetDefaultConnect() override { return "ODBC;DSN=TARNWICK;"; }

    CFixedNumber m_MAX_ID;
};

#define CRICHFONT_COLUMNS(COL)                  \
    COL(TEXT, UWI, 255, "")                     \
    COL(TEXT, TYPE, 255, "")                    \
    COL(NUMBER, CB_SIZE, 0, "")                 \
    COL(NUMBER, MASK, 0, "")                    \
    COL(NUMBER, EFFECTS, 0, "")                 \
    COL(NUMBER, HEIGHT, 0, "")                  \
    COL(NUMBER, OFFSET, 0, "")                  \
    COL(NUMBER, TXT_CLR, 0, "")                 \
    COL(NUMBER, CHAR_SET, 0, "")                \
    COL(NUMBER, PITCH, 0, "")                   \
    COL(TEXT, FAMILY, 255, "")                  \
    COL(NUMBER, WEIGHT, 0, "")                  \
    COL(NUMBER, SPACING, 0, "")                 \
    COL(NUMBER, BK_CLR, 0, "")                  \
    COL(NUMBER, LCID, 0, "")                    \
    COL(NUMBER, STYLE, 0, "")                   \
    COL(NUMBER, KERN, 0, "")                    \
    COL(NUMBER, UNDERLINE, 0, "")               \
    COL(NUMBER, ANIM, 0, "")                    \
    COL(NUMBER, AUTH, 0, "")                    \
    COL(NUMBER, NUM1, 0, "")                    \
    COL(NUMBER, NUM2, 0, "")                    \
    COL(NUMBER, NUM3, 0, "")                    \
    COL(NUMBER, NUM4, 0, "")                    \
    COL(TEXT, TXT1, 255, "")                    \
    COL(TEXT, TXT2, 255, "")                    \
    COL(TEXT, TXT3, 255, "")                    \
    COL(TEXT, TXT4, 255, "")

// One font description (a rich-edit character format) of a well, named by TYPE.
class CRichFontSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_RCH_FONTS", CRICHFONT_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CRichFontSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    void Serialize(CArchive& ar) override;
    void BuildKeyFilter() override;
};
