/*
 * Binds a recordset's members to its columns. DoFieldExchange calls one binding per column, and
 * each takes its column's index from m_nField, so the order of the calls sets the index. Describe
 * records name, kind, width and member address; Fetch copies the row's value at that index into
 * the member and tells the recordset whether it was NULL; Store writes the member into the output
 * value, turning an empty member into NULL; Reset empties the member when the recordset says that
 * column is reset. ValueKind maps each column kind to the value kind it travels as.
 */
#include "platform/odbc/field_exchange.h"

#include "platform/odbc/odbc_internal.h"
#include "platform/odbc/recordset.h"

#include <algorithm>

void RFX_Text(CFieldExchange* pFX, const char* column, CString& value, int maxLength, int, short) {
    // The index advances on every operation, a Reset of an untargeted column included, so indexes
    // stay aligned with the Describe order.
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe:
        pFX->m_columns.push_back({column, CFieldExchange::kText, maxLength, &value});
        break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        if (null) {
            value.clear();
        } else {
            // Into the member's own buffer, which the last row already sized.
            value.assign(v.text);
            // The text is kept within maxLength, the same width Describe records for the column.
            Utf8Cut(value, static_cast<size_t>(maxLength));
        }
        break;
    }
    case CFieldExchange::Store:
        // An empty member is stored as NULL, so an empty text and NULL are stored alike.
        if (value.empty())
            pFX->m_pOut[idx].SetNull();
        else
            pFX->m_pOut[idx].SetText(value);
        break;
    case CFieldExchange::Reset:
        if (pFX->m_prs->ResetsField(pFX, idx)) value.clear();
        break;
    }
}

void RFX_Date(CFieldExchange* pFX, const char* column, TIMESTAMP_STRUCT& value) {
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe: pFX->m_columns.push_back({column, CFieldExchange::kTimestamp, 0, &value}); break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        // NULL becomes the all-zero timestamp, which Store turns back into NULL.
        value = null ? TIMESTAMP_STRUCT{} : v.ts;
        break;
    }
    case CFieldExchange::Store:
        // An all-zero timestamp is the empty value of a new row.
        if (IsZeroTimestamp(value))
            pFX->m_pOut[idx].SetNull();
        else
            pFX->m_pOut[idx].SetTimestamp(value);
        break;
    case CFieldExchange::Reset:
        if (pFX->m_prs->ResetsField(pFX, idx)) value = TIMESTAMP_STRUCT{};
        break;
    }
}

void RFX_LongBinary(CFieldExchange* pFX, const char* column, CLongBinary& value, long) {
    int idx = pFX->m_nField++;
    switch (pFX->m_op) {
    case CFieldExchange::Describe: pFX->m_columns.push_back({column, CFieldExchange::kLongBinary, 0, &value}); break;
    case CFieldExchange::Fetch: {
        SqlValue& v = (*pFX->m_pValues)[idx];
        bool null = v.kind == SqlValue::Null;
        pFX->m_prs->SetFieldNullFlag(idx, null);
        if (null)
            value.Release();
        else
            value.SetData(v.bytes.data(), v.bytes.size());
        break;
    }
    case CFieldExchange::Store:
        // No block or a zero length stores NULL; otherwise the length sent is the smaller of
        // m_dwDataLength and the buffer's size, e.g. 100 claimed over 60 bytes sends 60.
        if (!value.HasBlock() || value.m_dwDataLength == 0)
            pFX->m_pOut[idx].SetNull();
        else
            pFX->m_pOut[idx].SetBinary(value.m_hData.data(), std::min(value.m_dwDataLength, value.m_hData.size()));
        break;
    case CFieldExchange::Reset:
        if (pFX->m_prs->ResetsField(pFX, idx)) value.Release();
        break;
    }
}

SqlValue::Kind ValueKind(CFieldExchange::ColumnKind kind) {
    switch (kind) {
    case CFieldExchange::kText: return SqlValue::Text;
    case CFieldExchange::kNumber:
    // A number kept as text still travels as a number value.
    case CFieldExchange::kNumberAsText: return SqlValue::Number;
    case CFieldExchange::kTimestamp: return SqlValue::Timestamp;
    case CFieldExchange::kLongBinary: return SqlValue::Binary;
    }
    return SqlValue::Text;
}
