/*
 * Gives the number and date members of the table classes their initial values when InitColumns
 * runs.
 */
#include "db/table_class.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

void FerrundInitNumber(CFixedNumber& n, int decimals, const char* init) {
    // The text is cleared first, so a column with no initial value stays empty, which reads as
    // NULL.
    n.SetText("");
    n.SetPrecision(decimals);
    if (init && *init) n.SetValue(std::atof(init));
}

void FerrundInitDate(TIMESTAMP_STRUCT& ts, const char* init) {
    ts = TIMESTAMP_STRUCT{};
    // Only the text "today" sets a date; the time fields stay zero from the reset above.
    if (init && std::strcmp(init, "today") == 0) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        ts.year = static_cast<SQLSMALLINT>(local.tm_year + 1900);
        ts.month = static_cast<SQLUSMALLINT>(local.tm_mon + 1);
        ts.day = static_cast<SQLUSMALLINT>(local.tm_mday);
    }
}
