// Boxes nobody attends: questions take the answer that changes nothing without being asked,
// other boxes show without waiting, and both leave a note for the log.
#include "platform/msgbox.h"
#include "recording_msgbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Collects, in order, the texts of the notes whose kept flag equals kept, so each expectation
// checks one group of notes on its own.
std::vector<std::string> Texts(const std::vector<UnattendedNote>& notes, bool kept) {
    std::vector<std::string> out;
    for (const auto& n : notes)
        if (n.kept == kept) out.push_back(n.text);
    return out;
}

// Three answers are queued, and the later check that all three are still pending shows that no
// question reached the recorder.
TEST(UnattendedBoxes, QuestionsAreNotAskedAndOtherBoxesDoNotWait) {
    ScopedRecordingMessageBox boxes;
    boxes.Answers({IDYES, IDYES, IDYES});  // a person would have said yes; nobody is asked
    CUnattendedBoxes unattended;
    EXPECT_TRUE(BoxesUnattended());

    struct Case {
        unsigned type;
        int answer;
    } questions[] = {{MB_YESNO, IDNO}, {MB_YESNOCANCEL | MB_ICONERROR, IDNO}, {MB_OKCANCEL, IDCANCEL}};
    // Each question gets the answer for its type: No for MB_YESNO and for MB_YESNOCANCEL, Cancel
    // for MB_OKCANCEL. The notes below expect the line break and tab in "Replace\n\tit?" to come
    // out as a single space.
    for (const auto& q : questions) EXPECT_EQ(TaskModalMessageBox(nullptr, "Replace\n\tit?", "Q", q.type), q.answer);
    // AskOrKeep under an unattended scope also answers No, and its note is the keep text given
    // here rather than the question.
    EXPECT_EQ(AskOrKeep("Replace it?", "Q", MB_YESNOCANCEL, "Kept the old one"), IDNO);
    EXPECT_TRUE(boxes.Empty());
    EXPECT_EQ(boxes.PendingAnswers(), 3u);

    // Plain boxes are recorded but shown modeless and return IDOK at once, and their notes keep
    // the text as given, line break included.
    EXPECT_EQ(AfxMessageBox("Failed to open /x\nsecond line", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(TaskModalMessageBox(nullptr, "Version Error", "Caption", MB_OK), IDOK);
    ASSERT_EQ(boxes.Count(), 2u);
    for (const RecordedBox& box : boxes.Boxes()) EXPECT_TRUE(box.modeless) << box;
    EXPECT_EQ(boxes.Boxes()[0].Icon(), unsigned(MB_ICONERROR));
    EXPECT_EQ(boxes.Boxes()[1].caption, "Caption");

    const auto notes = unattended.TakeNotes();
    EXPECT_THAT(Texts(notes, true), ElementsAre("Not asked, answered No: Replace it?", "Not asked, answered No: Replace it?",
                                                "Not asked, answered Cancel: Replace it?", "Kept the old one"));
    EXPECT_THAT(Texts(notes, false), ElementsAre("Failed to open /x\nsecond line", "Version Error"));
    EXPECT_TRUE(unattended.TakeNotes().empty());  // taken once
}

TEST(UnattendedBoxes, AnInnerScopeNotesIntoTheOuterOneAndTheEndRestoresWaitingBoxes) {
    ScopedRecordingMessageBox boxes;
    {
        CUnattendedBoxes pass;
        {
            CUnattendedBoxes file;
            AfxMessageBox("inside the file");
            // Taking the inner scope's notes empties it, so only the later box is left to pass
            // outward.
            EXPECT_THAT(Texts(file.TakeNotes(), false), ElementsAre("inside the file"));
            AfxMessageBox("later in the file");
        }
        EXPECT_TRUE(BoxesUnattended());
        // When the inner scope ends, its untaken note lands in the enclosing scope, which stays
        // unattended.
        EXPECT_THAT(Texts(pass.TakeNotes(), false), ElementsAre("later in the file"));
    }
    EXPECT_FALSE(BoxesUnattended());
    // Constructed with false, the scope leaves boxes attended, so the next question uses the
    // queued IDYES, waits task-modal and writes no note.
    CUnattendedBoxes inactive(false);
    EXPECT_FALSE(BoxesUnattended());
    boxes.Answer(IDYES);
    EXPECT_EQ(AskOrKeep("Replace it?", "Q", MB_YESNOCANCEL, "Kept"), IDYES);
    EXPECT_FALSE(boxes.Last().modeless);
    EXPECT_TRUE(boxes.Last().IsTaskModal());
    EXPECT_TRUE(inactive.TakeNotes().empty());
}

// The commands a pass lets run are a person's: their boxes wait and ask, and leave no note.
TEST(UnattendedBoxes, APersonsCommandsDuringThePassAreAttended) {
    ScopedRecordingMessageBox boxes;
    boxes.Answer(IDYES);
    CUnattendedBoxes pass;
    {
        // CAttendedBoxes turns the unattended state off only for its own lifetime, and leaving it
        // restores the pass.
        CAttendedBoxes person;
        EXPECT_FALSE(BoxesUnattended());
        EXPECT_EQ(AskOrKeep("Replace it?", "Q", MB_YESNO, "Kept"), IDYES);
        AfxMessageBox("Failed to launch help.");
    }
    EXPECT_TRUE(BoxesUnattended());
    AfxMessageBox("from the import");
    // Of the three boxes, the question and the help failure waited, and only the import's box is
    // modeless and left a note.
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_FALSE(boxes.Boxes()[0].modeless);
    EXPECT_FALSE(boxes.Boxes()[1].modeless);
    EXPECT_TRUE(boxes.Boxes()[2].modeless);
    const auto notes = pass.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "from the import");
}

}  // namespace
