/*
 * Implements the old colour-word helpers: a version test, substring and case-insensitive matches,
 * and two rewrites of cold colours to grn.
 */
#include "tables/lith_shared.h"

bool HasOldColourWords(const CExtRecordset& set) { return set.CompareVersion("3.3", "<"); }

bool ContainsAnyOf(const CString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.find(w) != CString::npos) return true;
    return false;
}

bool EqualsIgnoringCase(const CString& text, const char* word) { return ToLower(text) == ToLower(word); }

bool RewriteColdColour(CString& colour) {
    // Example: "lt vcol" becomes "grn" whole; "m cold" is already matched by "cold".
    if (!ContainsAnyOf(colour, {"m cold", "vcol", "cold"})) return false;
    colour = "grn";
    return true;
}

void RepairShaleObjectType(CString& objType) {
    if (objType.find("sh") == CString::npos || !ContainsAnyOf(objType, {"m cold", "vcol", "cold"})) return;
    size_t at = objType.find("cold");
    if (at == CString::npos) return;
    // Example: "sh m cold" becomes "sh m grn".
    objType.replace(at, 4, "grn");
}
