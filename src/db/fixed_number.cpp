#include "db/fixed_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// The widest text FormatValue writes.
constexpr size_t kMaxFormattedLength = 99;

CString MakeFormat(int precision) { return "%0." + std::to_string(precision) + "lf"; }

// strtod follows LC_NUMERIC; a program that sets a locale with a decimal comma
// must still read "12.5" as twelve and a half.
locale_t ClassicLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Index of the exponent marker (the first "e" or "E" after a digit, as in "1.e10"), or npos.
size_t FindExponent(const CString& text) {
    bool digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (digit && (text[i] == 'e' || text[i] == 'E')) return i;
        if (std::isdigit(static_cast<unsigned char>(text[i]))) digit = true;
    }
    return CString::npos;
}

}  // namespace

bool ParseLeadingDouble(const CString& text, double& value) {
    const char* begin = text.c_str();
    // Plain decimals, the common case, read without the locale machinery (both round exactly);
    // anything else (blanks, a plus sign, hex, a range error) goes to strtod.
    const char* p = begin + (*begin == '-');
    if (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))) {
        double parsed = 0;
        auto res = std::from_chars(begin, begin + text.size(), parsed);
        const char* end = res.ptr;
        if (res.ec == std::errc() && (end == begin + text.size() || !std::isalnum(static_cast<unsigned char>(*end)))) {
            value = parsed;
            return true;
        }
    }
    char* end = nullptr;
    const locale_t loc = ClassicLocale();
    const double parsed = loc ? strtod_l(begin, &end, loc) : std::strtod(begin, &end);
    if (end == begin) return false;
    value = parsed;
    return true;
}

CFixedNumber::CFixedNumber() : m_strFormat(MakeFormat(0)) {}

CFixedNumber::CFixedNumber(double value, int precision)
    : m_dValue(value), m_nPrecision(precision), m_strFormat(MakeFormat(precision)) {
    FormatValue();
}

const CString& CFixedNumber::SetValue(double value) {
    m_dValue = value;
    return FormatValue();
}

const CString& CFixedNumber::SetText(const CString& text) {
    m_strText = text;
    m_strText.erase(std::remove(m_strText.begin(), m_strText.end(), ','), m_strText.end());
    return ParseText();
}

const CString& CFixedNumber::FormatValue() {
    // Printed as m_strFormat ("%0.<precision>lf") would print it in the C locale.
    char buf[kMaxFormattedLength];
    const int precision = std::max(m_nPrecision, 0);
    auto res = std::to_chars(buf, buf + sizeof buf, m_dValue, std::chars_format::fixed, precision);
    if (res.ec != std::errc()) {
        // Too wide for fixed notation: the shortest text that reads back as the same value
        // rather than a cut-off number.
        res = std::to_chars(buf, buf + sizeof buf, m_dValue);
    }
    m_strText.assign(buf, res.ptr);
    return ParseText();
}

const CString& CFixedNumber::ParseText() {
    ParseLeadingDouble(m_strText, m_dValue);
    return m_strText;
}

const CString& CFixedNumber::TrimZeros() {
    if (m_strText.empty()) return m_strText;

    // Only the mantissa of "1.500E+10" is trimmed; the zeros of the exponent are significant.
    const size_t exp = FindExponent(m_strText);
    const size_t end = exp == CString::npos ? m_strText.size() : exp;
    const size_t point = m_strText.find('.');
    if (point < end) {
        // The point is never a '0', so the search stops at it at the latest.
        size_t cut = m_strText.find_last_not_of('0', end - 1);
        if (m_strText[cut] != '.') ++cut;
        m_strText.erase(cut, end - cut);
        if (point == 0) m_strText.insert(0, "0");
    }
    return ParseText();
}

double CFixedNumber::GetValue(double defaultValue) const { return m_strText.empty() ? defaultValue : m_dValue; }

void CFixedNumber::SetPrecision(int precision) {
    m_nPrecision = precision;
    m_strFormat = MakeFormat(precision);
}
