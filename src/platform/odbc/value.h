#pragma once
// Values that travel between the program and the database.
#include "platform/types.h"

#include <string>
#include <vector>

// Long binary column value.
class CLongBinary {
public:
    CLongBinary() = default;
    virtual ~CLongBinary() = default;
    bool HasBlock() const { return m_bHasBlock; }
    void SetData(const unsigned char* data, size_t n);
    void Release();  // no block, length 0

    std::vector<unsigned char> m_hData;  // the block; its size may exceed the data length
    bool m_bHasBlock = false;
    size_t m_dwDataLength = 0;
};

// A value bound as a statement parameter or read from a result column.
struct SqlValue {
    enum Kind { Null, Text, Number, Timestamp, Binary };
    Kind kind = Null;
    std::string text;                 // Text and Number (a number travels as its text)
    TIMESTAMP_STRUCT ts{};            // Timestamp
    std::vector<unsigned char> bytes; // Binary

    static SqlValue MakeNull() { return {}; }
    static SqlValue MakeText(std::string t);
    static SqlValue MakeNumber(std::string t);  // empty text: NULL
    static SqlValue MakeTimestamp(const TIMESTAMP_STRUCT& t);
    static SqlValue MakeBinary(std::vector<unsigned char> b);

    // In place, keeping the buffers a statement may still have bound.
    void SetNull() { kind = Null; }
    void SetText(const std::string& t);
    void SetNumber(const std::string& t);  // empty text: NULL
    void SetTimestamp(const TIMESTAMP_STRUCT& t);
    void SetBinary(const unsigned char* data, size_t n);
};
