#pragma once
// Rows of values as one text, for statements that take a whole batch as one parameter.
#include "platform/odbc/value.h"

class CDialect;

#include <string>

// A batch of rows as one text that the statement expands into the rows again, so that it holds
// one expression per column, not one parameter per value. The text is the opening, the rows
// joined by commas, and the closing; each kind of batch writes its rows.
class CBatchText {
public:
    virtual ~CBatchText() = default;
    CBatchText(const CBatchText&) = delete;
    CBatchText& operator=(const CBatchText&) = delete;

    // Adds the row (one value per column) unless the text would then exceed `limit` bytes or a
    // value cannot travel this way exactly; false leaves the batch as it was.
    bool Add(const SqlValue* row, size_t limit);
    void Clear();
    size_t Rows() const { return m_rows; }
    // The batch as the statement's parameter.
    const SqlValue& Value();
    // The batch, closed, in `value`, and what `value` held in its place: the batch's next text
    // reuses its room.
    void SwapValue(SqlValue& value);

protected:
    CBatchText(std::string open, std::string close);
    // Appends the row; false when one of its values cannot travel this way exactly.
    virtual bool AppendRow(std::string& text, const SqlValue* row) = 0;
    // A value as the batch writes it: NULL as `null`; a text or number (not one with a NUL, which
    // goes in a statement of its own, as the driver takes it), a date and, where `binaries`, a
    // binary each as the dialect's text for it, through `quote`.
    using Quote = void (*)(std::string& text, const std::string& value);
    static bool AppendValue(std::string& text, const SqlValue& v, const CDialect& dialect, const char* null,
                            bool binaries, Quote quote);

private:
    std::string m_open, m_close;
    SqlValue m_value;  // the rows' text
    size_t m_rows = 0;
    bool m_closed = false;  // the text ends with the closing
};
