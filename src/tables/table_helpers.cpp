/*
 * Implements the shared key builders, date nulling, next-ID assignment and existence test; the
 * last two catch database errors and show them in a box instead of passing them on.
 */
#include "tables/table_helpers.h"

void BuildUwiKeyFilter(CFilter& filter, const CString& uwi) {
    filter.Clear();
    if (!uwi.empty()) filter.AddText("UWI", uwi);
}

void BuildUwiIdKeyFilter(CFilter& filter, const CString& uwi, const CString& id) {
    filter.Clear();
    // Only the ID decides; UWI is added even when empty.
    if (!id.empty()) filter.AddText("UWI", uwi).AddText("ID", id);
}

void NullIfRepaired(CExtRecordset& set, TIMESTAMP_STRUCT& ts) {
    if (!CExtRecordset::ValidateTimestamp(&ts)) set.SetFieldNull(&ts);
}

bool AssignNextID(CRecordset& maxSet, const CFixedNumber& highest, CFixedNumber& id) {
    try {
        double next = 1;
        // Example: a stored highest ID of 41 gives 42; a set that fails to open or opens with no
        // row gives 1.
        if (maxSet.Open(CRecordset::snapshot) && !maxSet.IsBOF() && !maxSet.IsEOF()) next = highest.GetValue(0) + 1;
        id.SetValue(next);
        return true;
    } catch (const CDBException& e) {
        TaskModalMessageBox(nullptr, e.m_strError, "", MB_OK | MB_ICONWARNING);
        return false;
    }
}

bool NoRowMatches(CRecordset& set, const CFilter& filter) {
    // With no database there is nothing to test, and the record counts as new.
    if (set.m_pDatabase == nullptr) return true;
    try {
        return !set.AnyRowMatches(filter);
    } catch (const CDBException& e) {
        TaskModalMessageBox(nullptr, e.m_strError, e.m_strStateNativeOrigin, MB_OK);
        return true;
    }
}
