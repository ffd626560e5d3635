#pragma once
// Export versions ("2016.0.2.0", "9.0.0.4", "7.0", "1.92") and the version gates of the table sets.
#include "platform/types.h"

// Splits a version text into its four parts; missing parts are 0. Each part is read like "%d"
// (the text "4.1" left for the fourth part reads 4); a part that holds no number is 0.
// A null pointer skips its part.
void ParseVersion(int* p1, int* p2, int* p3, int* p4, const CString& text);

// True when the export version stands in the relation op ("=", "<", "<=", ">", ">=")
// to the literal. False when any of the three is empty or the operator is unknown.
//
// These rules are those the export files were written against, not a total order:
// a second part below 10 in the literal counts tenfold against a file whose second part
// is 10 or more ("3.3" is 3.30 against 3.25); "<" looks at the first part only; "<=" and
// ">=" compare the later parts each on its own. So "<" and ">=" can both be false.
bool CompareVersion(const CString& version, const CString& literal, const CString& op);
