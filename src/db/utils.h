#pragma once
// Small helpers shared by the database layer and the table sets.
#include "platform/msgbox.h"  // TaskModalMessageBox
#include "platform/types.h"

// Writes the date part of ts into out in one of the layouts "MMM DD, YYYY", "MMM DD, YY",
// "MMM DD", "MM/DD/YYYY", "MM/DD/YY", "MM/DD" or "DD" (month names "Jan".."Dec", numbers
// not zero-padded, years always in four digits). False, with out unchanged, when the year
// lies outside 1000..9999, the month outside 1..12 or the day outside 1..31. Any other
// layout leaves out unchanged and answers true.
bool FormatDateString(const TIMESTAMP_STRUCT& ts, CString& out, const CString& layout);

// Replaces every occurrence of find (one character) in text by replacement; nothing happens
// when any of the three is empty. The search restarts from the start of the text after each
// replacement and ends when the occurrence it finds is the text's first character.
void ReplaceChar(CString& text, const CString& find, const CString& replacement);

// The program's own file version ("2018.1.0.0"); empty when the build carries none.
CString GetFileVersionString();
