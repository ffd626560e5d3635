/*
 * Checks ParseVersion and CompareVersion, which the export code uses to test a file's version
 * against a literal. ParseVersion reads up to four dot-separated parts, each like "%d", and writes
 * zero for missing ones. CompareVersion takes the file version, the literal and an operator text.
 * The suites pin its rules: "<" looks only at the first part, "<=" and ">=" check each part on its
 * own once the first parts are equal, and ">" is decided by the first part that differs. A
 * literal's second part below 10 is multiplied by ten against a file second part of 10 or more.
 */
#include "db/version.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <ostream>
#include <string>

namespace {

// One parse case: the text and the four parts expected.
struct ParseCase {
    const char* text;
    std::array<int, 4> parts;
};

class ParseVersionTest : public ::testing::TestWithParam<ParseCase> {};

// Every part starts at -1, so a part ParseVersion failed to write shows up; every case expects all
// four written.
TEST_P(ParseVersionTest, SplitsIntoFourParts) {
    const auto& c = GetParam();
    std::array<int, 4> got{-1, -1, -1, -1};
    ParseVersion(&got[0], &got[1], &got[2], &got[3], c.text);
    EXPECT_EQ(got, c.parts) << '"' << c.text << '"';
}

// "1.92" gives 92 as its second part, a whole number rather than a fraction. Text after a part's
// leading number is dropped, so "12rc" reads 12, and "99999999999" stops at INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseVersionTest,
    ::testing::Values(ParseCase{"2016.0.2.0", {2016, 0, 2, 0}}, ParseCase{"9.0.0.4", {9, 0, 0, 4}},
                      ParseCase{"7.0", {7, 0, 0, 0}}, ParseCase{"1.92", {1, 92, 0, 0}},
                      ParseCase{"5.1.1", {5, 1, 1, 0}}, ParseCase{"2018", {2018, 0, 0, 0}},
                      ParseCase{"", {0, 0, 0, 0}},
                      // The fourth part is all that remains, read like "%d".
                      ParseCase{"9.0.0.4.1", {9, 0, 0, 4}}, ParseCase{"1.2.3.4x", {1, 2, 3, 4}},
                      // Blanks before a number and a sign are read; anything else reads 0.
                      ParseCase{" 3. 25", {3, 25, 0, 0}}, ParseCase{"-1.+2", {-1, 2, 0, 0}},
                      ParseCase{"a.b.c.d", {0, 0, 0, 0}}, ParseCase{"7.x1", {7, 0, 0, 0}},
                      ParseCase{"12rc.3", {12, 3, 0, 0}}, ParseCase{"..5", {0, 0, 5, 0}},
                      ParseCase{"7.", {7, 0, 0, 0}}, ParseCase{"99999999999", {INT_MAX, 0, 0, 0}}));

// A null pointer only skips storing its part; the parts after it are still read in their places.
TEST(ParseVersionTest, NullPointersSkipTheirPart) {
    int second = -1, fourth = -1;
    ParseVersion(nullptr, &second, nullptr, &fourth, "1.2.3.4");
    EXPECT_EQ(second, 2);
    EXPECT_EQ(fourth, 4);
}

// The operator text must be one of "=", "<", "<=", ">" or ">=" exactly for any case to hold.
struct CompareCase {
    const char* version;  // the export file's version
    const char* op;
    const char* literal;
    bool expected;
};

std::ostream& operator<<(std::ostream& os, const CompareCase& c) {
    return os << '"' << c.version << "\" " << c.op << " \"" << c.literal << '"';
}

class CompareVersionTest : public ::testing::TestWithParam<CompareCase> {};

// The operator is the last argument, after the file version and the literal.
TEST_P(CompareVersionTest, FollowsTheExportRules) {
    const auto& c = GetParam();
    EXPECT_EQ(CompareVersion(c.version, c.literal, c.op), c.expected) << c;
}

// Against "1.8" the literal's 8 becomes 80 because the file's 80 is at least 10, so "1.80" is
// equal. The file "1.8" is not adjusted and compares 8 with the literal's 80.
INSTANTIATE_TEST_SUITE_P(
    Equal, CompareVersionTest,
    ::testing::Values(CompareCase{"7.0.1.0", "=", "7.0.1.0", true}, CompareCase{"5.0", "=", "5.0", true},
                      CompareCase{"5", "=", "5.0.0.0", true}, CompareCase{"1.92", "=", "1.8", false},
                      CompareCase{"1.80", "=", "1.8", true},  // 8 counts as 80 against 80
                      CompareCase{"1.8", "=", "1.80", false}, CompareCase{"9.0.0.4", "=", "9.0.0.5", false}));

INSTANTIATE_TEST_SUITE_P(
    Less, CompareVersionTest,
    ::testing::Values(CompareCase{"2016.0.2.0", "<", "2015.0.0.0", false}, CompareCase{"2.9", "<", "3.3", true},
                      // Only the first part counts.
                      CompareCase{"3.2.0.0", "<", "3.3", false}, CompareCase{"9.0.0.1", "<", "9.0.0.2", false},
                      CompareCase{"1.92", "<", "1.92", false}, CompareCase{"10.0.0.10", "<", "10.0.0.10", false},
                      CompareCase{"8.9.9.9", "<", "9.0.0.0", true}));

INSTANTIATE_TEST_SUITE_P(
    LessOrEqual, CompareVersionTest,
    ::testing::Values(CompareCase{"7.0.1.0", "<=", "7.0.1.0", true}, CompareCase{"2016.0.2.0", "<=", "7.0.1.0", false},
                      CompareCase{"6.9.9.9", "<=", "7.0.0.0", true},
                      // After an equal first part every part on its own.
                      CompareCase{"7.0.0.5", "<=", "7.0.1.0", false}, CompareCase{"7.0.0.0", "<=", "7.0.1.0", true},
                      CompareCase{"3.25", "<=", "3.3", true}, CompareCase{"3.35", "<=", "3.3", false}));

// "3.25" > "3.2": 25 against 20 holds; against "3.3" it is 25 against 30.
INSTANTIATE_TEST_SUITE_P(
    Greater, CompareVersionTest,
    ::testing::Values(CompareCase{"5.0", ">", "5.0", false}, CompareCase{"5.0", ">", "5.0.0.0", false},
                      CompareCase{"6.0", ">", "5.9.9.9", true},
                      // The first differing part decides.
                      CompareCase{"9.0.1.0", ">", "9.0.0.4", true}, CompareCase{"9.1.0.0", ">", "9.0.5.5", true},
                      CompareCase{"9.0.0.5", ">", "9.0.0.4", true}, CompareCase{"9.0.0.4", ">", "9.0.1.0", false},
                      CompareCase{"3.25", ">", "3.2", true}, CompareCase{"3.25", ">", "3.3", false}));

INSTANTIATE_TEST_SUITE_P(
    GreaterOrEqual, CompareVersionTest,
    ::testing::Values(CompareCase{"2016.0.2.0", ">=", "12.0.0.0", true}, CompareCase{"3.25", ">=", "3.3", false},
                      CompareCase{"3.25", ">=", "3.2", true}, CompareCase{"10.0.0.10", ">=", "10.0.0.9", true},
                      CompareCase{"7.0", ">=", "7.0", true}, CompareCase{"6.9", ">=", "7.0", false},
                      // Third and fourth parts each on their own.
                      CompareCase{"9.0.1.0", ">=", "9.0.0.4", false}, CompareCase{"9.0.1.9", ">=", "9.0.0.4", true},
                      CompareCase{"9.1.0.0", ">=", "9.0.0.4", true}));

// An empty file version or literal, or an operator with blanks, a doubled sign or "!=", gives
// false in every row.
INSTANTIATE_TEST_SUITE_P(
    NeverTrue, CompareVersionTest,
    ::testing::Values(CompareCase{"", "<", "9.0.0.0", false}, CompareCase{"", ">=", "0", false},
                      CompareCase{"", "<=", "9.0.0.0", false}, CompareCase{"7.0", ">=", "", false},
                      CompareCase{"7.0", "", "7.0", false}, CompareCase{"7.0", "=>", "7.0", false},
                      CompareCase{"7.0", " >=", "7.0", false}, CompareCase{"7.0", ">= ", "7.0", false},
                      CompareCase{"7.0", "==", "7.0", false}, CompareCase{"7.0", "!=", "6.0", false}));

// The operators are not complements: for these versions both or neither of a pair hold.
TEST(CompareVersionTest, OperatorPairsAreNotComplements) {
    // 3.2 against "3.3": not below (first parts equal) and not at least (2 below 3).
    EXPECT_FALSE(CompareVersion("3.2", "3.3", "<"));
    EXPECT_FALSE(CompareVersion("3.2", "3.3", ">="));

    // 9.0.1.0 against "9.0.0.4": greater, yet neither at least nor at most.
    EXPECT_TRUE(CompareVersion("9.0.1.0", "9.0.0.4", ">"));
    // The fourth part 0 is below 4, so ">=" fails even though the third part is higher.
    EXPECT_FALSE(CompareVersion("9.0.1.0", "9.0.0.4", ">="));
    // The third part 1 is above 0, so "<=" fails as well.
    EXPECT_FALSE(CompareVersion("9.0.1.0", "9.0.0.4", "<="));

    // 7.0.0.5 against "7.0.1.0": neither at most nor greater.
    EXPECT_FALSE(CompareVersion("7.0.0.5", "7.0.1.0", "<="));
    EXPECT_FALSE(CompareVersion("7.0.0.5", "7.0.1.0", ">"));
}

// The tenfold second part applies only to a literal below 10 against a file at 10 or more.
TEST(CompareVersionTest, SecondPartAdjustmentIsOneSided) {
    EXPECT_TRUE(CompareVersion("1.92", "1.8", ">"));    // 92 against 80
    EXPECT_FALSE(CompareVersion("1.9", "1.80", ">"));   // 9 against 80: no adjustment
    EXPECT_TRUE(CompareVersion("1.10", "1.1", "="));    // 10 against 10
    EXPECT_FALSE(CompareVersion("1.10", "1.10", "<"));  // first parts only
    EXPECT_TRUE(CompareVersion("1.10", "1.10", "="));
    EXPECT_FALSE(CompareVersion("1.10", "1.9", ">"));   // 10 against 90
}

}  // namespace
