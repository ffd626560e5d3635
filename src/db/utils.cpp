#include "db/utils.h"

#include <cstdio>

namespace {
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

bool FormatDateString(const TIMESTAMP_STRUCT& ts, CString& out, const CString& layout) {
    const int year = ts.year, month = ts.month, day = ts.day;
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;

    const char* name = kMonthNames[month - 1];
    char buf[30];  // at most 29 characters
    if (layout == "MMM DD, YYYY" || layout == "MMM DD, YY")
        std::snprintf(buf, sizeof buf, "%s %d, %d", name, day, year);
    else if (layout == "MMM DD")
        std::snprintf(buf, sizeof buf, "%s %d", name, day);
    else if (layout == "MM/DD/YYYY" || layout == "MM/DD/YY")
        std::snprintf(buf, sizeof buf, "%2d/%2d/%d", month, day, year);
    else if (layout == "MM/DD")
        std::snprintf(buf, sizeof buf, "%2d/%2d", month, day);
    else if (layout == "DD")
        std::snprintf(buf, sizeof buf, "%2d", day);
    else
        return true;
    out = buf;
    return true;
}

void ReplaceChar(CString& text, const CString& find, const CString& replacement) {
    if (text.empty() || find.empty() || replacement.empty()) return;

    size_t pos = text.find(find);
    while (pos != CString::npos) {
        text.replace(pos, find.size(), replacement);
        // The next search starts over from the beginning and gives up on an occurrence there.
        if (text.compare(0, find.size(), find) == 0) break;
        // The text before pos and the replacement hold no occurrence when the replacement lacks
        // find, so going on after the replacement finds what a search from the start would find;
        // when the replacement brings find back, it also keeps the loop from never ending.
        pos = text.find(find, pos + replacement.size());
    }
}

CString GetFileVersionString() {
#ifdef FERRUND_VERSION_TEXT
    return FERRUND_VERSION_TEXT;
#else
    return CString();
#endif
}
