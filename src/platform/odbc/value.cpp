/*
 * Builds and rewrites the tagged values exchanged with the database, and the blocks of long binary
 * columns; the kind says which field holds the value.
 */
#include "platform/odbc/value.h"

#include <utility>

void CLongBinary::SetData(const unsigned char* data, size_t n) {
    m_hData.assign(data, data + n);
    m_bHasBlock = true;
    m_dwDataLength = n;
}

void CLongBinary::Release() {
    m_hData.clear();
    m_hData.shrink_to_fit();
    m_bHasBlock = false;
    m_dwDataLength = 0;
}

SqlValue SqlValue::MakeText(std::string t) {
    SqlValue v;
    v.kind = Text;
    v.text = std::move(t);
    return v;
}

SqlValue SqlValue::MakeNumber(std::string t) {
    // Empty text yields the default value, whose kind is Null, so an empty number reads as NULL
    // rather than as a number.
    if (t.empty()) return {};
    SqlValue v;
    v.kind = Number;
    v.text = std::move(t);
    return v;
}

SqlValue SqlValue::MakeTimestamp(const TIMESTAMP_STRUCT& t) {
    SqlValue v;
    v.kind = Timestamp;
    v.ts = t;
    return v;
}

SqlValue SqlValue::MakeBinary(std::vector<unsigned char> b) {
    SqlValue v;
    v.kind = Binary;
    v.bytes = std::move(b);
    return v;
}

void SqlValue::SetText(const std::string& t) {
    kind = Text;
    text.assign(t);
}

void SqlValue::SetNumber(const std::string& t) {
    if (t.empty()) {
        // The text keeps its old contents and capacity; the kind alone now marks the value NULL.
        kind = Null;
        return;
    }
    kind = Number;
    text.assign(t);
}

void SqlValue::SetTimestamp(const TIMESTAMP_STRUCT& t) {
    kind = Timestamp;
    ts = t;
}

void SqlValue::SetBinary(const unsigned char* data, size_t n) {
    kind = Binary;
    bytes.assign(data, data + n);
}
