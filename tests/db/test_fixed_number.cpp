/*
 * Tests a number that is kept both as text and as a double, with a precision that sets its printf
 * format. The text and the value agree only after SetValue, SetText, ParseText or TrimZeros;
 * writing m_strText directly leaves m_dValue stale until one of them rereads it. The tests check
 * that reading matches strtod in the C locale bit for bit and that printing stays within 99
 * characters. They also check that comma thousands separators are dropped, that text with no
 * number keeps the old value, and that the process locale has no effect.
 */
#include "db/fixed_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <filesystem>
#include <optional>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// The binding and the export reader rely on the text being the first member.
static_assert(std::is_standard_layout_v<CFixedNumber>);
// offsetof is only well-defined on standard-layout types, hence the check above; with no virtual
// members, no hidden pointer can sit ahead of the text.
static_assert(offsetof(CFixedNumber, m_strText) == 0);
static_assert(!std::is_polymorphic_v<CFixedNumber>);

// The value stays at its default while the text says otherwise, so a test can see whether a method
// rereads the text.
CFixedNumber WithText(const std::string& text) {
    CFixedNumber n;
    n.m_strText = text;  // written directly, as the export reader does
    return n;
}

// Reading a number's text gives what the C library's strtod gives in the C locale, bit for bit,
// and fails where it reads nothing.
TEST(FixedNumberTest, LeadingNumberReadsAsStrtodReadsIt) {
    // A private C locale makes the expected values independent of whatever LC_NUMERIC the process
    // has.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(c, static_cast<locale_t>(nullptr));
    // These cover hex, overflow to infinity, underflow, inf, nan and a comma; strtod stops at the
    // comma in "1,5" and reads 1, and "1e+" reads just "1".
    for (const char* text : {"1.5", "-0.5", ".5", "-.5", "0", "-0", "12.50", "1e5", "1E-5", "1e+", "1.5abc", "1.5 m",
                             "0x1A", "1e400", "-1e400", "1e-400", " 7", "+3", "-", ".", "", "abc", "5.", "007",
                             "1.7976931348623157e308", "4.9e-324", "123456789012345678901234567890", "0.1e-2x",
                             "9007199254740993", "2.2250738585072011e-308", "inf", "nan", "1,5"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        char* end = nullptr;
        const double expected = strtod_l(text, &end, c);
        // The sentinel shows whether a failed read wrote to its output.
        double got = -12345;
        const bool read = ParseLeadingDouble(text, got);
        // A read counts as successful exactly when strtod consumed at least one character.
        EXPECT_EQ(read, end != text);
        if (!read) {
            EXPECT_EQ(got, -12345);  // left alone
        } else if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            // memcmp tells -0.0 from 0.0, which == treats as equal, so "-0" must keep its sign.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " against " << expected;
        }
    }
    freelocale(c);
}

TEST(FixedNumberTest, DefaultIsEmptyWithPrecisionZero) {
    CFixedNumber n;
    EXPECT_EQ(n.m_strText, "");
    EXPECT_EQ(n.m_dValue, 0.0);
    EXPECT_EQ(n.m_nPrecision, 0);
    EXPECT_EQ(n.m_strFormat, "%0.0lf");
    // The text is empty, so the default is returned instead of the stored 0.
    EXPECT_EQ(n.GetValue(-999), -999);
}

TEST(FixedNumberTest, ConstructorFromValueFormatsIt) {
    CFixedNumber seven(7, 0);
    EXPECT_EQ(seven.m_strText, "7");
    EXPECT_EQ(seven.m_dValue, 7.0);

    // 1234.5678 at precision 2 prints "1234.57", and parsing that text gives the stored value, not
    // 1234.5678.
    CFixedNumber depth(1234.5678, 2);
    EXPECT_EQ(depth.m_strText, "1234.57");
    EXPECT_EQ(depth.m_strFormat, "%0.2lf");
    // The value is read back from the text, so it holds what the text says.
    EXPECT_DOUBLE_EQ(depth.m_dValue, 1234.57);
}

struct FormatCase {
    double value;
    int precision;
    const char* text;
};

class FixedNumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FixedNumberFormat, SetValuePrintsWithThePrecision) {
    const auto& c = GetParam();
    CFixedNumber n;
    n.SetPrecision(c.precision);
    EXPECT_EQ(n.SetValue(c.value), c.text);
    EXPECT_EQ(n.m_strText, c.text);
    double expected = 0;
    ASSERT_TRUE(ParseLeadingDouble(c.text, expected));
    // The value is whatever the printed text reads back as.
    EXPECT_EQ(n.m_dValue, expected);
}

// 0.125 is exact in binary, so "0.12" shows a tie rounded to even; -0.004 keeps its sign as
// "-0.00".
INSTANTIATE_TEST_SUITE_P(Widths, FixedNumberFormat,
                         ::testing::Values(FormatCase{-1, 2, "-1.00"}, FormatCase{-1, 0, "-1"},
                                           FormatCase{0, 3, "0.000"}, FormatCase{2.5, 0, "2"},  // printf rounds to even
                                           FormatCase{3.5, 0, "4"}, FormatCase{0.125, 2, "0.12"},
                                           FormatCase{1e6, 1, "1000000.0"}, FormatCase{-0.004, 2, "-0.00"},
                                           FormatCase{1.0 / 3, 8, "0.33333333"},
                                           FormatCase{12345.6789, 4, "12345.6789"}));

TEST(FixedNumberTest, FormatValueNeverExceeds99Characters) {
    // Exactly 99 characters in fixed notation still print that way.
    CFixedNumber n;
    // "1." followed by 97 zeros is exactly 99 characters.
    n.SetPrecision(97);
    n.SetValue(1);
    EXPECT_EQ(n.m_strText.size(), 99u);
    EXPECT_EQ(n.m_strText.substr(0, 4), "1.00");

    // Wider texts fall back to a form that still reads back as the same value.
    for (double v : {1e120, -1.5e200, std::numeric_limits<double>::max()}) {
        // 1e120 in fixed notation at two decimals would take 124 characters, so another form must
        // be chosen that still reads back exactly.
        CFixedNumber big(v, 2);
        EXPECT_LE(big.m_strText.size(), 99u) << v;
        EXPECT_EQ(big.m_dValue, v) << big.m_strText;
    }
    // 0.5 with 200 decimals would take 202 characters.
    CFixedNumber tiny(0.5, 200);
    EXPECT_LE(tiny.m_strText.size(), 99u);
    EXPECT_EQ(tiny.m_dValue, 0.5);
}

struct TextCase {
    const char* in;
    const char* text;  // after SetText
    double value;
};

class FixedNumberSetText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FixedNumberSetText, DropsCommasAndReadsTheLeadingNumber) {
    const auto& c = GetParam();
    // Starting at 42 lets the cases without a number show that the value was kept.
    CFixedNumber n(42, 0);
    EXPECT_EQ(n.SetText(c.in), c.text);
    EXPECT_EQ(n.m_strText, c.text);
    EXPECT_DOUBLE_EQ(n.m_dValue, c.value);
}

// Commas are removed from the stored text itself, so "," becomes empty. "1e" reads 1 because the
// exponent has no digits, and "- 5" reads nothing because no space may follow a sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, FixedNumberSetText,
    ::testing::Values(TextCase{"1,234.50", "1234.50", 1234.5}, TextCase{"1,000,000", "1000000", 1e6},
                      TextCase{"  -12.5", "  -12.5", -12.5}, TextCase{"+3", "+3", 3},
                      TextCase{".5", ".5", 0.5}, TextCase{"5.", "5.", 5}, TextCase{"1.5E+3", "1.5E+3", 1500},
                      TextCase{"2e-2", "2e-2", 0.02}, TextCase{"12abc", "12abc", 12},
                      TextCase{"7 m", "7 m", 7}, TextCase{"1e", "1e", 1},
                      // No number: the value stays as it was.
                      TextCase{"abc", "abc", 42}, TextCase{"", "", 42}, TextCase{"-", "-", 42},
                      TextCase{".", ".", 42}, TextCase{"- 5", "- 5", 42}, TextCase{"+-5", "+-5", 42},
                      TextCase{",", "", 42}));

TEST(FixedNumberTest, TextWithoutNumberKeepsThePreviousValue) {
    CFixedNumber n;
    n.SetText("17.25");
    n.SetText("abc");
    EXPECT_EQ(n.m_dValue, 17.25);
    // Not empty, so the default is not used.
    EXPECT_EQ(n.GetValue(0), 17.25);
}

TEST(FixedNumberTest, GetValueAnswersTheDefaultOnlyForAnEmptyText) {
    CFixedNumber n(5, 0);
    n.m_strText.clear();
    // Clearing the text makes GetValue return the default even though m_dValue still holds 5.
    EXPECT_EQ(n.GetValue(-999), -999);
    n.SetText("0");
    EXPECT_EQ(n.GetValue(-999), 0);
}

TEST(FixedNumberTest, TextWrittenDirectlyLeavesTheValueUntilParsed) {
    CFixedNumber n(3, 0);
    n.m_strText = "8.5";
    EXPECT_EQ(n.m_dValue, 3);
    // ParseText returns the text and brings the value in line with it.
    EXPECT_EQ(n.ParseText(), "8.5");
    EXPECT_EQ(n.m_dValue, 8.5);
}

// Switches LC_NUMERIC to a locale with a decimal comma for the test's lifetime. When none is
// installed one is compiled into a temporary folder (localedef), which takes a moment.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // setlocale's result may be overwritten by the next call, so the name is copied into a
        // string before the locale changes.
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        if (const char* locpath = std::getenv("LOCPATH")) m_previousLocpath = locpath;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_NUMERIC, name)) return;

        // mkdtemp replaces the trailing XXXXXX in place, which is why the buffer is passed
        // writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "ferrund-locale-XXXXXX").string();
        if (!mkdtemp(pattern.data())) GTEST_SKIP() << "no temporary folder for a locale";
        m_dir = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + m_dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no locale with a decimal comma available";
        // glibc searches LOCPATH for locales, so it must be set before the setlocale below.
        setenv("LOCPATH", m_dir.c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the compiled locale does not load";
    }

    void TearDown() override {
        // LOCPATH is restored only when a temporary folder was made; remove_all takes an
        // error_code so a failed cleanup does not throw.
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        if (!m_dir.empty()) {
            if (m_previousLocpath)
                setenv("LOCPATH", m_previousLocpath->c_str(), 1);
            else
                unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }

private:
    std::string m_previous;
    // An empty optional means LOCPATH was unset, which differs from being set to an empty string.
    std::optional<std::string> m_previousLocpath;
    std::string m_dir;
};

TEST_F(DecimalCommaLocale, ReadsAndPrintsAPointWhateverTheProcessLocale) {
    // With a comma as the decimal point, any locale-dependent parsing or printing would fail the
    // checks below.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");  // the trap is set

    CFixedNumber n;
    n.SetPrecision(2);
    n.m_strText = "12.75";
    n.ParseText();
    EXPECT_EQ(n.m_dValue, 12.75);
    EXPECT_EQ(n.SetValue(0.5), "0.50");
    n.m_strText = "1.500E+3";
    // TrimZeros also rereads the value from the trimmed text.
    n.TrimZeros();
    EXPECT_EQ(n.m_strText, "1.5E+3");
    EXPECT_EQ(n.m_dValue, 1500);
}

TEST(FixedNumberTest, AssignmentTakesPrecisionFormatTextAndValue) {
    CFixedNumber src(2.71828, 3);
    CFixedNumber dst(9, 0);
    dst = src;
    EXPECT_EQ(dst.m_nPrecision, 3);
    EXPECT_EQ(dst.m_strFormat, "%0.3lf");
    EXPECT_EQ(dst.m_strText, "2.718");
    EXPECT_EQ(dst.m_dValue, src.m_dValue);
    // The format came along: a new value prints with three decimals.
    EXPECT_EQ(dst.SetValue(2), "2.000");

    // Value and text are copied as they stand, even when they disagree.
    CFixedNumber stale = WithText("4");
    // Assignment copies m_dValue as it stands and does not reparse the text.
    stale.m_dValue = 99;
    CFixedNumber copy;
    copy = stale;
    EXPECT_EQ(copy.m_strText, "4");
    EXPECT_EQ(copy.m_dValue, 99);

    CFixedNumber& alias = src;
    // Self-assignment through a reference must leave every member intact.
    src = alias;
    EXPECT_EQ(src.m_strText, "2.718");
    EXPECT_EQ(src.m_nPrecision, 3);
}

TEST(FixedNumberTest, SetPrecisionChangesOnlyHowLaterValuesPrint) {
    CFixedNumber n;
    n.SetText("1.23456");
    n.SetPrecision(2);
    EXPECT_EQ(n.m_strFormat, "%0.2lf");
    EXPECT_EQ(n.m_strText, "1.23456");
    // FormatValue prints the stored 1.23456 with the new format, while the text keeps its old
    // digits.
    EXPECT_EQ(n.FormatValue(), "1.23");
    n.SetPrecision(8);
    EXPECT_EQ(n.m_strFormat, "%0.8lf");
}

struct TrimCase {
    const char* in;
    const char* out;
    double value;
};

class FixedNumberTrimZeros : public ::testing::TestWithParam<TrimCase> {};

TEST_P(FixedNumberTrimZeros, TrimsTheFractionAndReadsTheResult) {
    const auto& c = GetParam();
    CFixedNumber n = WithText(c.in);
    // If the value were not reread, this sentinel would survive the trim.
    n.m_dValue = -12345;  // stale; trimming reads the text again
    EXPECT_EQ(n.TrimZeros(), c.out);
    EXPECT_EQ(n.m_strText, c.out);
    EXPECT_DOUBLE_EQ(n.m_dValue, c.value);
}

// Zeros are only trimmed after a point, so "100" stays whole. A bare leading point gains a "0",
// and "." becomes "0".
INSTANTIATE_TEST_SUITE_P(
    Fixed, FixedNumberTrimZeros,
    ::testing::Values(TrimCase{"12.500", "12.5", 12.5}, TrimCase{"7.000", "7", 7}, TrimCase{"0.000", "0", 0},
                      TrimCase{"100", "100", 100}, TrimCase{"100.0", "100", 100}, TrimCase{"-.5", "-.5", -0.5},
                      TrimCase{".5", "0.5", 0.5}, TrimCase{".500", "0.5", 0.5}, TrimCase{".", "0", 0},
                      TrimCase{".0", "0", 0}, TrimCase{"10.", "10", 10}, TrimCase{"-3.10", "-3.1", -3.1},
                      TrimCase{"2.05", "2.05", 2.05}));

// Only the mantissa's fraction is trimmed, and the exponent is kept as written; "1.e10" loses its
// dangling point, and "100E+10" has no point, so it stays whole.
INSTANTIATE_TEST_SUITE_P(
    Exponent, FixedNumberTrimZeros,
    ::testing::Values(TrimCase{"1.500E+10", "1.5E+10", 1.5e10}, TrimCase{"1.5E+10", "1.5E+10", 1.5e10},
                      TrimCase{"1E+10", "1E+10", 1e10}, TrimCase{"2.000e-20", "2e-20", 2e-20},
                      TrimCase{".250e3", "0.25e3", 250}, TrimCase{"1.e10", "1e10", 1e10},
                      TrimCase{"-4.10E+100", "-4.1E+100", -4.1e100},
                      TrimCase{"3.0E0", "3E0", 3}, TrimCase{"100E+10", "100E+10", 1e12}));

TEST(FixedNumberTest, TrimZerosLeavesAnEmptyTextAndItsValueAlone) {
    CFixedNumber n;
    n.m_dValue = 5;
    // An empty text is returned as it is, and the value is not touched.
    EXPECT_EQ(n.TrimZeros(), "");
    EXPECT_EQ(n.m_dValue, 5);
}

TEST(FixedNumberTest, TrimZerosOnTextWithoutNumberKeepsTheValue) {
    CFixedNumber n = WithText("n/a");
    n.m_dValue = 5;
    // Text with no number stays as it is, and the previous value survives, as with SetText.
    EXPECT_EQ(n.TrimZeros(), "n/a");
    EXPECT_EQ(n.m_dValue, 5);
}

}  // namespace
