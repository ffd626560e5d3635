/*
 * Checks the database utility helpers: FormatDateString, ReplaceChar, the message box wrappers and
 * GetFileVersionString. The date tests build timestamps with Date and run them through layout and
 * range suites; each suite presets the output so a call that never writes can be told apart from
 * one that does. The message box tests install a recording handler, so every box is recorded and
 * answered instead of shown. That handler gives queued answers first and a default per box type
 * after them. MessageBoxHandlerScope and the scoped recorder are checked to nest and to put back
 * the handler that was there before.
 */
#include "db/utils.h"

#include "support/recording_msgbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every timestamp gets the same afternoon time, 13:45:59, so a layout that let the time through
// would break the exact text expected below.
TIMESTAMP_STRUCT Date(int year, int month, int day) {
    TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(year);
    ts.month = static_cast<SQLUSMALLINT>(month);
    ts.day = static_cast<SQLUSMALLINT>(day);
    ts.hour = 13;  // the time of day never shows
    ts.minute = 45;
    ts.second = 59;
    return ts;
}

// One layout case: the layout string, the date's parts and the exact text FormatDateString must
// write for them.
struct LayoutCase {
    const char* layout;
    int year, month, day;
    const char* text;
};

// Prints a failing case as, for example, "MMM DD, YYYY" 2020-1-5 in the test output instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << '"' << c.layout << "\" " << c.year << '-' << c.month << '-' << c.day;
}

class FormatDateLayout : public ::testing::TestWithParam<LayoutCase> {};

// The output starts as "previous", so a call that returns true without writing fails the equality.
TEST_P(FormatDateLayout, WritesTheDateInTheLayout) {
    const auto& c = GetParam();
    CString out = "previous";
    EXPECT_TRUE(FormatDateString(Date(c.year, c.month, c.day), out, c.layout));
    EXPECT_EQ(out, c.text);
}

// Month and day are padded to two places with blanks, not zeros, when the layout begins with them:
// 2020-1-5 in "MM/DD/YYYY" gives " 1/ 5/2020". After a month name the day is not padded: "Jan 5".
// Years run from 1000 to 9999 here.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FormatDateLayout,
    ::testing::Values(LayoutCase{"MMM DD, YYYY", 2020, 1, 5, "Jan 5, 2020"},
                      LayoutCase{"MMM DD, YY", 2020, 1, 5, "Jan 5, 2020"},  // the year keeps four digits
                      LayoutCase{"MMM DD", 2020, 1, 5, "Jan 5"},
                      LayoutCase{"MM/DD/YYYY", 2020, 1, 5, " 1/ 5/2020"},
                      LayoutCase{"MM/DD/YY", 2020, 1, 5, " 1/ 5/2020"},
                      LayoutCase{"MM/DD", 2020, 1, 5, " 1/ 5"}, LayoutCase{"DD", 2020, 1, 5, " 5"},
                      LayoutCase{"MMM DD, YYYY", 1999, 12, 31, "Dec 31, 1999"},
                      LayoutCase{"MM/DD/YYYY", 1999, 12, 31, "12/31/1999"},
                      LayoutCase{"DD", 1999, 12, 31, "31"},
                      LayoutCase{"MMM DD", 9999, 12, 30, "Dec 30"},
                      LayoutCase{"MMM DD, YYYY", 1000, 1, 1, "Jan 1, 1000"},
                      // The day is not checked against the month.
                      LayoutCase{"MMM DD, YYYY", 2020, 2, 31, "Feb 31, 2020"}));

// Walks months 1 to 12 against a name table indexed from zero. ASSERT stops the loop at the first
// month that fails to format.
TEST(FormatDateStringTest, MonthNamesFollowTheMonth) {
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month) {
        CString out;
        ASSERT_TRUE(FormatDateString(Date(2001, month, 9), out, "MMM DD"));
        EXPECT_EQ(out, std::string(names[month - 1]) + " 9");
    }
}

// One range case; valid is what FormatDateString must return for that date.
struct RangeCase {
    int year, month, day;
    bool valid;
};

class FormatDateRange : public ::testing::TestWithParam<RangeCase> {};

// A valid date must change the preset text, and an invalid one must leave it as it was.
TEST_P(FormatDateRange, RejectsDatesOutOfRangeAndLeavesTheOutput) {
    const auto& c = GetParam();
    const TIMESTAMP_STRUCT ts = Date(c.year, c.month, c.day);
    CString out = "unchanged";
    EXPECT_EQ(FormatDateString(ts, out, "MMM DD, YYYY"), c.valid);
    if (c.valid)
        EXPECT_NE(out, "unchanged");
    else
        EXPECT_EQ(out, "unchanged");
    // An unknown layout does not lift the range check.
    CString other = "unchanged";
    // Here the return still follows the date's range while nothing is written, so true alone does
    // not mean the output was set.
    EXPECT_EQ(FormatDateString(ts, other, "YYYY-MM-DD"), c.valid);
    EXPECT_EQ(other, "unchanged");
}

// These rows show years 1000 to 9999, months 1 to 12 and days 1 to 31 passing. 999 and 10000 fail,
// as do a negative year and any zero part.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FormatDateRange,
    ::testing::Values(RangeCase{999, 12, 1, false}, RangeCase{1000, 1, 1, true}, RangeCase{9999, 12, 31, true},
                      RangeCase{10000, 1, 1, false}, RangeCase{-2020, 1, 1, false}, RangeCase{2020, 0, 1, false},
                      RangeCase{2020, 13, 1, false}, RangeCase{2020, 1, 0, false}, RangeCase{2020, 1, 32, false},
                      RangeCase{2020, 12, 31, true}, RangeCase{0, 0, 0, false}));

// A change of case, an added leading or trailing blank, an empty layout or a layout not in the
// list all return true for a valid date and leave "kept" untouched.
TEST(FormatDateStringTest, LayoutIsComparedExactly) {
    for (const char* layout : {"", "mmm dd", "MMM DD ", " DD", "YYYY", "MM-DD"}) {
        CString out = "kept";
        EXPECT_TRUE(FormatDateString(Date(2020, 1, 5), out, layout)) << '"' << layout << '"';
        EXPECT_EQ(out, "kept") << '"' << layout << '"';
    }
}

// One replacement case: the text, what to find, what to put in its place, and the text expected
// afterwards.
struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) {
    return os << '"' << c.text << "\" \"" << c.find << "\" -> \"" << c.replacement << '"';
}

class ReplaceCharTest : public ::testing::TestWithParam<ReplaceCase> {};

// ReplaceChar changes the CString it is given; the case is printed on failure through the operator
// above.
TEST_P(ReplaceCharTest, ReplacesEveryOccurrence) {
    const auto& c = GetParam();
    CString text = c.text;
    ReplaceChar(text, c.find, c.replacement);
    EXPECT_EQ(text, c.result) << c;
}

// Replacement text can be longer than the find text: "a,b" with "--" gives "a--b".
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceCharTest,
    ::testing::Values(ReplaceCase{"a,b,c", ",", "-", "a-b-c"},
                      // A leading comma is replaced: the stop rule applies to the search after a replacement.
                      ReplaceCase{",ab", ",", "-", "-ab"}, ReplaceCase{",a,b,", ",", "-", "-a-b-"},
                      ReplaceCase{",,,", ",", "-", "---"}, ReplaceCase{"abc", ",", "-", "abc"},
                      ReplaceCase{"a,b", ",", "--", "a--b"}, ReplaceCase{"Jan 5, 2020", ",", "-", "Jan 5- 2020"},
                      // Nothing happens when any of the three texts is empty.
                      ReplaceCase{"", ",", "-", ""}, ReplaceCase{"a,b", "", "-", "a,b"},
                      ReplaceCase{"a,b", ",", "", "a,b"}));

// A replacement that holds the find text would bring it back forever if the search restarted
// from the start; each occurrence of the original text is replaced once.
INSTANTIATE_TEST_SUITE_P(
    ReplacementHoldsFind, ReplaceCharTest,
    ::testing::Values(ReplaceCase{"a,b,", ",", ",,", "a,,b,,"}, ReplaceCase{"a,b,", ",", "x,", "ax,bx,"},
                      // The restarted search meets the comma first thing and stops there.
                      ReplaceCase{",a,", ",", ",x", ",xa,"}));

// Each TEST_F gets a fresh recorder through this member. It is in place for the whole test, so no
// real box appears and every call is recorded.
class RecordingMessageBoxTest : public ::testing::Test {
protected:
    ScopedRecordingMessageBox boxes;
};

// The owner pointer, text and caption reach the recorder as given, and an unscripted MB_OK box
// answers IDOK.
TEST_F(RecordingMessageBoxTest, TaskModalMessageBoxAddsTaskModal) {
    int owner = 0;
    EXPECT_EQ(TaskModalMessageBox(&owner, "Import failed", "Ferrund", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(boxes.Count(), 1u);
    const RecordedBox box = boxes.Last();
    EXPECT_EQ(box.owner, &owner);
    EXPECT_EQ(box.text, "Import failed");
    EXPECT_EQ(box.caption, "Ferrund");
    // MB_TASKMODAL is ORed onto the caller's flags; the icon bits stay apart and are read back
    // through Icon.
    EXPECT_EQ(box.type, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    EXPECT_TRUE(box.IsTaskModal());
    EXPECT_EQ(box.Icon(), MB_ICONERROR);
}

// Passing MB_TASKMODAL already set gives the same type, since the wrapper only ORs the flag in.
TEST_F(RecordingMessageBoxTest, TaskModalTypeIsPassedUnchanged) {
    TaskModalMessageBox(nullptr, "t", "c", MB_YESNO | MB_TASKMODAL);
    EXPECT_EQ(boxes.Last().type, MB_YESNO | MB_TASKMODAL);
    // An ordinary box is not made task-modal.
    AfxMessageBox("plain", MB_OKCANCEL);
    EXPECT_EQ(boxes.Last().type, MB_OKCANCEL);
    EXPECT_FALSE(boxes.Last().IsTaskModal());
}

// Answer and Answers queue three replies, which both TaskModalMessageBox and AfxMessageBox draw
// from in order. Once the queue is empty the defaults take over: IDNO for yes/no and yes/no/cancel
// boxes, IDOK for ok/cancel and plain boxes.
TEST_F(RecordingMessageBoxTest, AnswersFromTheScriptThenByDefault) {
    boxes.Answer(IDYES).Answers({IDCANCEL, IDNO});
    EXPECT_EQ(boxes.PendingAnswers(), 3u);
    EXPECT_EQ(TaskModalMessageBox(nullptr, "first", "c", MB_YESNO), IDYES);
    EXPECT_EQ(TaskModalMessageBox(nullptr, "second", "c", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("third", MB_OK), IDNO);  // scripted answers are given as queued
    EXPECT_EQ(boxes.PendingAnswers(), 0u);
    EXPECT_EQ(TaskModalMessageBox(nullptr, "yes or no", "c", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(TaskModalMessageBox(nullptr, "yes, no or cancel", "c", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(TaskModalMessageBox(nullptr, "ok or cancel", "c", MB_OKCANCEL), IDOK);
    EXPECT_EQ(AfxMessageBox("ok"), IDOK);

    EXPECT_THAT(boxes.Texts(), ElementsAre("first", "second", "third", "yes or no", "yes, no or cancel",
                                           "ok or cancel", "ok"));
    // Each record also keeps the answer it got; the second box took the queued IDCANCEL.
    EXPECT_EQ(boxes.Boxes()[1].answer, IDCANCEL);
    // Three texts contain "or": "yes or no", "yes, no or cancel" and "ok or cancel".
    EXPECT_EQ(boxes.CountContaining("or"), 3u);
    // AfxMessageBox was given no caption, yet the recorded caption holds "Ferrund".
    EXPECT_THAT(boxes.Last().caption, HasSubstr("Ferrund"));

    // Clear drops a still-queued answer along with the records, and Last on an empty record throws
    // std::out_of_range.
    boxes.Answer(IDYES);
    boxes.Clear();
    EXPECT_TRUE(boxes.Empty());
    EXPECT_EQ(boxes.PendingAnswers(), 0u);
    EXPECT_THROW(boxes.Last(), std::out_of_range);
}

// Each scope installs its handler and puts the previous one back when it ends. Boxes shown while
// the inner recorder is active never reach the outer one, which records only "outer".
TEST(MessageBoxHandlerScopeTest, RestoresThePreviousHandler) {
    IMessageBox* const before = GetMessageBoxHandler();
    RecordingMessageBox outer;
    {
        MessageBoxHandlerScope outerScope(outer);
        EXPECT_EQ(GetMessageBoxHandler(), &outer);
        {
            ScopedRecordingMessageBox inner;
            EXPECT_EQ(GetMessageBoxHandler(), &inner);
            AfxMessageBox("inner");
            EXPECT_EQ(inner.Count(), 1u);
        }
        EXPECT_EQ(GetMessageBoxHandler(), &outer);
        AfxMessageBox("outer");
    }
    EXPECT_EQ(GetMessageBoxHandler(), before);
    EXPECT_THAT(outer.Texts(), ElementsAre("outer"));
}

// The runtime answer must equal the build's version macro and have four dot-separated numbers.
TEST(GetFileVersionStringTest, AnswersTheBuildVersion) {
    EXPECT_EQ(GetFileVersionString(), FERRUND_VERSION_TEXT);
    EXPECT_THAT(GetFileVersionString(), ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"));
}

}  // namespace
