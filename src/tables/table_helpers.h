#pragma once
// Pieces several table sets share: the keys that name a row by its well (and a text ID), the
// date check that stores a repaired date as NULL, the existence test of the insert-only tables
// and the next free ID after the highest one stored.
#include "db/ext_recordset.h"
#include "platform/exceptions.h"
#include "platform/msgbox.h"

// "UWI = '<uwi>'", or no key at all for a record without a UWI.
void BuildUwiKeyFilter(CFilter& filter, const CString& uwi);

// Key terms written by their column's type: a text quoted, a number bare.
inline void AddKeyTerms(CFilter&) {}
template <class... Rest>
void AddKeyTerms(CFilter& filter, const char* column, const CString& value, const Rest&... rest) {
    filter.AddText(column, value);
    AddKeyTerms(filter, rest...);
}
template <class... Rest>
void AddKeyTerms(CFilter& filter, const char* column, const CFixedNumber& value, const Rest&... rest) {
    filter.AddNumber(column, value.m_strText);
    AddKeyTerms(filter, rest...);
}

// "UWI = '<uwi>'" followed by the further terms (column, value, ...), or no key at all for a
// record without a UWI.
template <class... Terms>
void BuildUwiKeyFilterWith(CFilter& filter, const CString& uwi, const Terms&... terms) {
    BuildUwiKeyFilter(filter, uwi);
    if (!filter.IsEmpty()) AddKeyTerms(filter, terms...);
}

// "UWI = '<uwi>' AND ID = '<id>'" when the ID is not empty, else no key.
void BuildUwiIdKeyFilter(CFilter& filter, const CString& uwi, const CString& id);

// A date that needed repair is stored as NULL.
void NullIfRepaired(CExtRecordset& set, TIMESTAMP_STRUCT& ts);

// Gives `id` one more than the highest ID that `maxSet` (a MAX(ID) set, its filter set) finds in
// `highest`, or 1 when there is none. False, after a warning box, when the database cannot answer.
bool AssignNextID(CRecordset& maxSet, const CFixedNumber& highest, CFixedNumber& id);

// The existence test of the insert-only tables: true when no row of the set's table matches the
// filter. A database error is shown in a box of its own, and the record is then inserted.
bool NoRowMatches(CRecordset& set, const CFilter& filter);
