/*
 * One recordset holds all 97 columns. Serialize reads them as binding indices 0 to 96 with no
 * version gate, then rewrites only COLOR. BuildKeyFilter keys a row on UWI, TOP_DEPTH, BASE_DEPTH
 * and ROCK_TYPE, and leaves it unkeyed when ROCK_TYPE is empty. Because the read is one fixed
 * range, the column list here and the file's field order must agree one for one: a column added,
 * dropped or moved shifts every field after it.
 */
#pragma once
// Sample descriptions: one sample interval of a well described by rock type, colour, lustre,
// grain size, classification, sorting, rounding, permeability, framework, the oil and
// mineral fluorescence groups, porosity and cement ranges, comments and the free text.
#include "db/table_class.h"

// Most descriptors come as _FROM/_TO pairs: intensities, lustre, grain size, permeability, stain
// and porosity ranges. The 26 prefix and suffix comment columns sit together at indices 70 to 95,
// just before SAMPLE_DESC at index 96. ROCK_TYPE, index 3, is the one text column the key depends
// on. SAMPLE_ID and DRILLED_SECTION are read but play no part in the key.
#define CSAMPLEDESC_COLUMNS(COL)                 \
    COL(TEXT, UWI, 255, "")                      \
    COL(NUMBER, TOP_DEPTH, 2, "")                \
    COL(NUMBER, BASE_DEPTH, 2, "")               \
    COL(TEXT, ROCK_TYPE, 255, "")                \
    COL(NUMBER, ROCK_PCT, 0, "")                 \
    COL(TEXT, DRILLED_SECTION, 255, "")          \
    COL(TEXT, SAMPLE_ID, 255, "")                \
    COL(TEXT, CLR_INTENSITY_FROM, 255, "")       \
    COL(TEXT, CLR_INTENSITY_TO, 255, "")         \
    COL(TEXT, CLR_ADJ, 255, "")                  \
    COL(TEXT, COLOR, 255, "")                    \
    COL(TEXT, LUSTER_FROM, 255, "")              \
    COL(TEXT, LUSTER_TO, 255, "")                \
    COL(TEXT, WEATHERED_IND, 255, "")            \
    COL(TEXT, DRY_IND, 255, "")                  \
    COL(TEXT, CLR_DISTRIBUTION, 255, "")         \
    COL(TEXT, DOMINANT_CLR_IND, 255, "")         \
    COL(NUMBER, CLR_PCT, 0, "")                  \
    COL(TEXT, GRN_SIZE_FROM, 255, "")            \
    COL(TEXT, GRN_SIZE_TO, 255, "")              \
    COL(TEXT, GRN_SIZE_SCALE_SOURCE, 255, "")    \
    COL(TEXT, GRN_SIZE_TYPE_IND, 255, "")        \
    COL(TEXT, GRN_SIZE_COARSENING_SEQ, 255, "")  \
    COL(TEXT, CLASS, 255, "")                    \
    COL(TEXT, CLASS_MODIFIER, 255, "")           \
    COL(TEXT, CLASS_SOURCE, 255, "")             \
    COL(TEXT, SORTING, 255, "")                  \
    COL(TEXT, ROUNDING, 255, "")                 \
    COL(TEXT, PERM_GRADE, 255, "")               \
    COL(NUMBER, PERM_FROM, 0, "")                \
    COL(NUMBER, PERM_TO, 0, "")                  \
    COL(NUMBER, FRAMEWORK_PCT, 0, "")            \
    COL(TEXT, OIL_STAIN_TYPE, 255, "")           \
    COL(TEXT, OIL_STAIN_DISTRIBUTION, 255, "")   \
    COL(NUMBER, OIL_STAIN_FROM, 0, "")           \
    COL(NUMBER, OIL_STAIN_TO, 0, "")             \
    COL(TEXT, OIL_STAIN_INTENSITY_FROM, 255, "") \
    COL(TEXT, OIL_STAIN_INTENSITY_TO, 255, "")   \
    COL(TEXT, OIL_STAIN_COLOR_ADJ, 255, "")      \
    COL(TEXT, OIL_STAIN_COLOR, 255, "")          \
    COL(TEXT, OIL_FLUOR_INTENSITY_FROM, 255, "") \
    COL(TEXT, OIL_FLUOR_INTENSITY_TO, 255, "")   \
    COL(TEXT, OIL_FLUOR_COLOR_ADJ, 255, "")      \
    COL(TEXT, OIL_FLUOR_COLOR, 255, "")          \
    COL(TEXT, OIL_CUTFL_CUT_RATE, 255, "")       \
    COL(TEXT, OIL_CUTFL_CUT_TYPE, 255, "")       \
    COL(TEXT, OIL_CUTFL_INTENSITY_FROM, 255, "") \
    COL(TEXT, OIL_CUTFL_INTENSITY_TO, 255, "")   \
    COL(TEXT, OIL_CUTFL_COLOR_ADJ, 255, "")      \
    COL(TEXT, OIL_CUTFL_COLOR, 255, "")          \
    COL(TEXT, OIL_HYDROCARBON_TYPE, 255, "")     \
    COL(TEXT, OIL_DEAD_DISTRIBUTION, 255, "")    \
    COL(NUMBER, OIL_DEAD_FROM, 0, "")            \
    COL(NUMBER, OIL_DEAD_TO, 0, "")              \
    COL(TEXT, OIL_DEAD_INTENSITY_FROM, 255, "")  \
    COL(TEXT, OIL_DEAD_INTENSITY_TO, 255, "")    \
    COL(TEXT, OIL_DEAD_COLOR_ADJ, 255, "")       \
    COL(TEXT, OIL_DEAD_COLOR, 255, "")           \
    COL(TEXT, OIL_MINFL_INTENSITY_FROM, 255, "") \
    COL(TEXT, OIL_MINFL_INTENSITY_TO, 255, "")   \
    COL(TEXT, OIL_MINFL_COLOR_ADJ, 255, "")      \
    COL(TEXT, OIL_MINFL_COLOR, 255, "")          \
    COL(NUMBER, TOTAL_POROSITY_FROM, 0, "")      \
    COL(NUMBER, TOTAL_POROSITY_TO, 0, "")        \
    COL(NUMBER, TOTAL_CEMENT_FROM, 0, "")        \
    COL(NUMBER, TOTAL_CEMENT_TO, 0, "")          \
    COL(NUMBER, TOTAL_MATRIX_FROM, 0, "")        \
    COL(NUMBER, TOTAL_MATRIX_TO, 0, "")          \
    COL(NUMBER, TOTAL_DIAGENESIS_FROM, 0, "")    \
    COL(NUMBER, TOTAL_DIAGENESIS_TO, 0, "")      \
    COL(TEXT, RCK_PREFIX_CMT, 255, "")           \
    COL(TEXT, RCK_SUFFIX_CMT, 255, "")           \
    COL(TEXT, GRN_PREFIX_CMT, 255, "")           \
    COL(TEXT, GRN_SUFFIX_CMT, 255, "")           \
    COL(TEXT, SRT_PREFIX_CMT, 255, "")           \
    COL(TEXT, SRT_SUFFIX_CMT, 255, "")           \
    COL(TEXT, RND_PREFIX_CMT, 255, "")           \
    COL(TEXT, RND_SUFFIX_CMT, 255, "")           \
    COL(TEXT, FWK_PREFIX_CMT, 255, "")           \
    COL(TEXT, FWK_SUFFIX_CMT, 255, "")           \
    COL(TEXT, OSS_PREFIX_CMT, 255, "")           \
    COL(TEXT, OSS_SUFFIX_CMT, 255, "")           \
    COL(TEXT, OSF_PREFIX_CMT, 255, "")           \
    COL(TEXT, OSF_SUFFIX_CMT, 255, "")           \
    COL(TEXT, OSC_PREFIX_CMT, 255, "")           \
    COL(TEXT, OSC_SUFFIX_CMT, 255, "")           \
    COL(TEXT, OSD_PREFIX_CMT, 255, "")           \
    COL(TEXT, OSD_SUFFIX_CMT, 255, "")           \
    COL(TEXT, OSM_PREFIX_CMT, 255, "")           \
    COL(TEXT, OSM_SUFFIX_CMT, 255, "")           \
    COL(TEXT, CLR_PREFIX_CMT, 255, "")           \
    COL(TEXT, CLR_SUFFIX_CMT, 255, "")           \
    COL(TEXT, CLS_PREFIX_CMT, 255, "")           \
    COL(TEXT, CLS_SUFFIX_CMT, 255, "")           \
    COL(TEXT, PRM_PREFIX_CMT, 255, "")           \
    COL(TEXT, PRM_SUFFIX_CMT, 255, "")           \
    COL(TEXT, SAMPLE_DESC, 40000, "")

// Rows of one interval are told apart only by ROCK_TYPE, so each rock type in an interval is a row
// of its own. Two rows with the same interval and rock type match the same stored row.
class CSampleDescSet : public CExtRecordset {
public:
    FERRUND_TABLE("TQ_SAMPLE_DESCRIPTION", CSAMPLEDESC_COLUMNS)
    FERRUND_READS_AHEAD
    explicit CSampleDescSet(CDatabase* db = nullptr) : CExtRecordset(db) { InitColumns(); }

    // Reading happens only when the archive is loading; a storing archive leaves the fields as
    // they are. After reading, COLOR may be rewritten by RewriteColdColour, and no other column is
    // changed.
    void Serialize(CArchive& ar) override;
    // Builds the key from four columns alone, and a row with an empty ROCK_TYPE gets no key at
    // all.
    void BuildKeyFilter() override;
    FERRUND_SHARED_IMPORT_METHOD
};
