#include "db/version.h"

#include <cctype>
#include <climits>
#include <string_view>

namespace {

// Reads a part the way "%d" does: leading blanks, an optional sign, then digits up to the
// first other character. Out-of-range numbers are held at the int limits.
bool ReadPart(std::string_view text, int& out) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

// Takes the text before the first "." of rest (all of it when there is none) and leaves the rest after it.
std::string_view TakePart(std::string_view& rest, bool& more) {
    const size_t dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    if (dot == std::string_view::npos) {
        rest = {};
        more = false;
    } else {
        rest.remove_prefix(dot + 1);
    }
    return part;
}

}  // namespace

// The table sets test their versions record by record: no part is copied.
void ParseVersion(int* p1, int* p2, int* p3, int* p4, const CString& text) {
    int parts[4] = {0, 0, 0, 0};
    std::string_view texts[4];
    std::string_view rest = text;
    bool more = true;
    for (int i = 0; i < 3 && more; ++i) texts[i] = TakePart(rest, more);
    if (more) texts[3] = rest;  // the fourth part is whatever remains, dots and all
    for (int i = 0; i < 4; ++i) ReadPart(texts[i], parts[i]);

    int* out[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = parts[i];
}

bool CompareVersion(const CString& version, const CString& literal, const CString& op) {
    if (literal.empty() || op.empty() || version.empty()) return false;

    int f1, f2, f3, f4, a1, a2, a3, a4;
    ParseVersion(&f1, &f2, &f3, &f4, version);
    ParseVersion(&a1, &a2, &a3, &a4, literal);

    // A one-digit second part in the literal is tenths against a two-digit one in the file.
    if (f2 >= 10 && a2 < 10) a2 = a2 < INT_MIN / 10 ? INT_MIN : a2 * 10;

    if (op == "=") return f1 == a1 && f2 == a2 && f3 == a3 && f4 == a4;
    if (op == "<") return f1 < a1;
    if (op == "<=") return f1 < a1 || (f1 == a1 && f2 <= a2 && f3 <= a3 && f4 <= a4);
    if (op == ">")
        return f1 > a1 || (f1 == a1 && f2 > a2) || (f1 == a1 && f2 == a2 && f3 > a3) ||
               (f1 == a1 && f2 == a2 && f3 == a3 && f4 > a4);
    if (op == ">=") return f1 > a1 || (f1 == a1 && f2 > a2) || (f1 == a1 && f2 == a2 && f3 >= a3 && f4 >= a4);
    return false;
}
