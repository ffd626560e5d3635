/*
 * Reads and writes the flat JSON arrays that rows travel in. ReadJsonRow parses one array into the
 * given targets and throws a CDBException on malformed text or on a value count that differs from
 * the targets. AppendJsonString and AppendJson write values in the escaped form ReadJsonRow reads.
 */
#include "platform/odbc/errors.h"
#include "platform/odbc/odbc_internal.h"

#include <charconv>
#include <cstdio>

void ReadJsonRow(const std::string& json, const std::vector<SqlValue*>& targets) {
    auto bad = [] { throw CDBException("The database returned a row that cannot be read.", "HY000"); };
    size_t p = 0, n = json.size(), k = 0;
    // The shortest acceptable text is "[]", so fewer than two characters fail.
    if (n < 2 || json[0] != '[') bad();
    ++p;
    while (p < n && json[p] != ']') {
        // A value beyond the last target fails before anything is written past the end of targets.
        if (k == targets.size()) bad();
        SqlValue& v = *targets[k++];
        v.text.clear();
        if (json[p] == '"') {
            v.kind = SqlValue::Text;
            bool cut = false;  // the driver reads a text up to a NUL
            for (++p; p < n && json[p] != '"'; ++p) {
                char c = json[p];
                if (c == '\\') {
                    if (++p >= n) bad();
                    switch (json[p]) {
                    case 'b': c = '\b'; break;
                    case 't': c = '\t'; break;
                    case 'n': c = '\n'; break;
                    case 'f': c = '\f'; break;
                    case 'r': c = '\r'; break;
                    case 'u': {
                        if (p + 4 >= n) bad();
                        unsigned code = 0;
                        auto res = std::from_chars(json.data() + p + 1, json.data() + p + 5, code, 16);
                        if (res.ptr != json.data() + p + 5 || code > 0x7F) bad();
                        c = static_cast<char>(code);
                        p += 4;
                        break;
                    }
                    default: c = json[p]; break;
                    }
                }
                if (c == '\0') cut = true;
                if (!cut) v.text += c;
            }
            if (p >= n) bad();
            ++p;
        } else {
            // Unquoted values end at the next comma or bracket: "[12,null]" gives Text "12", then
            // Null.
            size_t end = json.find_first_of(",]", p);
            if (end == std::string::npos) bad();
            if (json.compare(p, end - p, "null") == 0) {
                v.kind = SqlValue::Null;
            } else {
                v.kind = SqlValue::Text;
                v.text.assign(json, p, end - p);
            }
            p = end;
        }
        if (p < n && json[p] == ',') ++p;
        while (p < n && json[p] == ' ') ++p;  // the server writes ", " between values
    }
    // Fewer values than targets also fails.
    if (k != targets.size()) bad();
}

void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    size_t plain = 0;  // the start of the characters that go as they stand
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Bytes of 0x80 and above, as in UTF-8, pass unchanged.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (c >= 0x20) {
            out += '\\';
            out += text[i];
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    out.append(text, plain);
    out += '"';
}

void AppendJson(std::string& out, const SqlValue& v) {
    // Numbers go as strings too, and ReadJsonRow gives them back as Text.
    if (v.kind == SqlValue::Null)
        out += "null";
    else
        AppendJsonString(out, v.text);
}
