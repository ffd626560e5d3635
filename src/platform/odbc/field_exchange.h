#pragma once
// The field exchange: a recordset's columns bound to its members.
#include "platform/odbc/value.h"

#include <string>
#include <vector>

class CRecordset;

// One pass of a recordset's DoFieldExchange over its columns.
class CFieldExchange {
public:
    enum FieldType { noFieldType, outputColumn, param };
    enum Operation {
        Describe,   // collect the column descriptions
        Fetch,      // current row's values into the members
        Store,      // members into values to write
        Reset,      // members to their empty state (a new row); only m_nTarget when it is 0 or more
    };
    enum ColumnKind { kText, kNumber, kNumberAsText, kTimestamp, kLongBinary };

    struct Column {
        std::string name;
        ColumnKind kind;
        int size;        // text: bound width; number: decimals
        void* member;
    };

    CFieldExchange(Operation op, CRecordset* rs) : m_op(op), m_prs(rs) {}
    void SetFieldType(FieldType t) { m_fieldType = t; }

    Operation m_op;
    CRecordset* m_prs;
    FieldType m_fieldType = noFieldType;
    int m_nField = 0;                  // index of the column being exchanged
    int m_nTarget = -1;                // Reset: the one column to reset, or -1 for all
    std::vector<Column> m_columns;     // Describe
    std::vector<SqlValue>* m_pValues = nullptr;  // Fetch: input
    SqlValue* m_pOut = nullptr;                  // Store: one value per column, written in place
};

// Column bindings; the number bindings (RFX_Number, RFX_Text of a CFixedNumber) live with CFixedNumber in db/.
void RFX_Text(CFieldExchange* pFX, const char* column, CString& value, int maxLength = 255,
              int columnType = SQL_VARCHAR, short scale = 0);
void RFX_Date(CFieldExchange* pFX, const char* column, TIMESTAMP_STRUCT& value);
void RFX_LongBinary(CFieldExchange* pFX, const char* column, CLongBinary& value, long maxSize = 16384);

// The column kind's value kind (a number column travels as a number).
SqlValue::Kind ValueKind(CFieldExchange::ColumnKind kind);
