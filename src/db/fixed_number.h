#pragma once
// A numeric column value: the number as text (what the binding and the export
// record carry; empty means NULL) plus its value and the decimals used to print it.
#include "platform/types.h"

class CFixedNumber {
public:
    CFixedNumber();
    CFixedNumber(double value, int precision);
    CFixedNumber(const CFixedNumber&) = default;
    CFixedNumber(CFixedNumber&&) = default;
    CFixedNumber& operator=(const CFixedNumber&) = default;
    CFixedNumber& operator=(CFixedNumber&&) = default;

    // value = v, then FormatValue.
    const CString& SetValue(double value);
    // text = the argument without any ",", then ParseText.
    const CString& SetText(const CString& text);
    // text = the value printed with the precision, then ParseText.
    const CString& FormatValue();
    // value = the number the text begins with; unchanged when it begins with none.
    const CString& ParseText();
    // Drops trailing zeros of the fraction (and a point left alone), then ParseText.
    const CString& TrimZeros();
    // The default when there is no value (empty text).
    double GetValue(double defaultValue) const;
    void SetPrecision(int precision);

    // m_strText must stay first: the binding and the export reader treat the object as its text.
    CString m_strText;
    double m_dValue = 0.0;
    int m_nPrecision = 0;
    CString m_strFormat;
};

// Reads the number a text begins with, as "%lf" does (leading blanks, sign, digits,
// point, exponent) but always with "." as the decimal point. False when there is none.
bool ParseLeadingDouble(const CString& text, double& value);
