#pragma once
// What the lithology summary tables share: the key of a lithology interval (and of a
// sub-interval within it), and the colour words that old files wrote and that are rewritten
// while such a file is read.
#include "db/ext_recordset.h"

#include <initializer_list>

// The columns of a lithology interval's key, which lead every descriptor table of the interval.
#define FERRUND_LITH_INTERVAL_COLUMNS(COL) \
    COL(TEXT, UWI, 255, "")                \
    COL(TEXT, LITH_LOG_ID, 255, "")        \
    COL(NUMBER, TOP_DEPTH, 2, "")          \
    COL(NUMBER, BASE_DEPTH, 2, "")         \
    COL(TEXT, MAJOR_ROCK_TYPE, 255, "")    \
    COL(TEXT, BEDDING_TYPE, 255, "")

// The interval's key, then the sub-interval's depths.
#define FERRUND_LITH_SUBINTERVAL_COLUMNS(COL) \
    FERRUND_LITH_INTERVAL_COLUMNS(COL)        \
    COL(NUMBER, SUB_TOP_DEPTH, 2, "")         \
    COL(NUMBER, SUB_BASE_DEPTH, 2, "")

// Files before 3.3 (a first version part below 3) carry the old colour words.
bool HasOldColourWords(const CExtRecordset& set);

// True when the text contains any of the words (case-sensitive).
bool ContainsAnyOf(const CString& text, std::initializer_list<const char*> words);

// True when the text is the word, in any case.
bool EqualsIgnoringCase(const CString& text, const char* word);

// An old "cold" colour ("m cold", "vcol" or "cold" anywhere in it) is green: the whole colour
// becomes "grn". Answers whether it changed.
bool RewriteColdColour(CString& colour);

// An old shale object type of a cold colour: its first "cold" becomes "grn", the rest of the
// text stays. A type that names "vcol" but holds no "cold" has nothing to replace and stays.
void RepairShaleObjectType(CString& objType);

// The interval's log terms: UWI, LITH_LOG_ID, TOP_DEPTH, BASE_DEPTH.
template <class Set>
void AddLithLogTerms(CFilter& filter, const Set& set) {
    filter.AddText("UWI", set.m_UWI)
        .AddText("LITH_LOG_ID", set.m_LITH_LOG_ID)
        .AddNumber("TOP_DEPTH", set.m_TOP_DEPTH.m_strText)
        .AddNumber("BASE_DEPTH", set.m_BASE_DEPTH.m_strText);
}

// The whole interval key: the log terms, then MAJOR_ROCK_TYPE and BEDDING_TYPE.
template <class Set>
void AddLithIntervalTerms(CFilter& filter, const Set& set) {
    AddLithLogTerms(filter, set);
    filter.AddText("MAJOR_ROCK_TYPE", set.m_MAJOR_ROCK_TYPE).AddText("BEDDING_TYPE", set.m_BEDDING_TYPE);
}

template <class Set>
bool HasSubInterval(const Set& set) {
    return !set.m_SUB_TOP_DEPTH.m_strText.empty() && !set.m_SUB_BASE_DEPTH.m_strText.empty();
}

template <class Set>
void AddSubIntervalTerms(CFilter& filter, const Set& set) {
    filter.AddNumber("SUB_TOP_DEPTH", set.m_SUB_TOP_DEPTH.m_strText)
        .AddNumber("SUB_BASE_DEPTH", set.m_SUB_BASE_DEPTH.m_strText);
}

// The key of a sub-interval descriptor (grain sizes, carbonate textures, rock colours, oil
// shows, rock classifications): the interval and the sub-interval; empty without both
// sub-interval depths.
template <class Set>
void BuildLithSubIntervalKey(Set& set) {
    set.m_strKeyFilter.Clear();
    if (!HasSubInterval(set)) return;
    AddLithIntervalTerms(set.m_strKeyFilter, set);
    AddSubIntervalTerms(set.m_strKeyFilter, set);
}
