#pragma once
// A message box handler for tests: records every box and answers from a script.
//
//   ScopedRecordingMessageBox boxes;          // installed until the end of the scope
//   boxes.Answer(IDYES).Answer(IDNO);         // answers of the next boxes, in order
//   RunSomething();
//   ASSERT_EQ(boxes.Count(), 2u);
//   EXPECT_THAT(boxes.Last().text, HasSubstr("overwrite"));
//   EXPECT_THAT(boxes.Texts(), ElementsAre(...));
//
// Once the script is used up a box answers IDNO when it asks yes or no
// (MB_YESNO, MB_YESNOCANCEL), else IDOK.
#include "platform/msgbox.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

// The caption of a box that shows a database error, as a regular expression (for MatchesRegex).
inline constexpr char kDatabaseErrorCaption[] = "State:[0-9A-Z]{5},Native:-?[0-9]+,Origin:[^,]*";

struct RecordedBox {
    void* owner = nullptr;
    std::string text;
    std::string caption;
    unsigned type = 0;
    int answer = 0;  // what the box answered
    bool modeless = false;  // shown without waiting for its button

    unsigned Buttons() const { return type & 0xFu; }  // MB_OK, MB_YESNO...
    unsigned Icon() const { return type & 0xF0u; }    // MB_ICONERROR...
    bool IsTaskModal() const { return (type & MB_TASKMODAL) != 0; }
};

std::ostream& operator<<(std::ostream& os, const RecordedBox& box);

class RecordingMessageBox : public IMessageBox {
public:
    int Show(void* owner, const std::string& text, const std::string& caption, unsigned type) override;
    void ShowModeless(const std::string& text, const std::string& caption, unsigned type) override;

    // Queues the answer of the next unanswered box; chainable.
    RecordingMessageBox& Answer(int id);
    RecordingMessageBox& Answers(std::initializer_list<int> ids);
    // Answers still queued (a test can check that its script was used up).
    size_t PendingAnswers() const;

    std::vector<RecordedBox> Boxes() const;
    std::vector<std::string> Texts() const;
    size_t Count() const;
    bool Empty() const { return Count() == 0; }
    // The latest box; throws std::out_of_range when none was shown.
    RecordedBox Last() const;
    // Boxes whose text contains the given part.
    size_t CountContaining(const std::string& part) const;
    // Forgets the boxes and the queued answers.
    void Clear();

    // The answer of a box when the script is used up.
    static int DefaultAnswer(unsigned type);

private:
    mutable std::mutex m_mutex;  // the import may show boxes from a worker thread
    std::vector<RecordedBox> m_boxes;
    std::deque<int> m_answers;
};

// Installs a handler for the lifetime of the scope and then puts back the one before.
class MessageBoxHandlerScope {
public:
    explicit MessageBoxHandlerScope(IMessageBox& handler);
    ~MessageBoxHandlerScope();
    MessageBoxHandlerScope(const MessageBoxHandlerScope&) = delete;
    MessageBoxHandlerScope& operator=(const MessageBoxHandlerScope&) = delete;

private:
    IMessageBox* m_previous;
};

// A recording box that installs itself while it lives.
class ScopedRecordingMessageBox : public RecordingMessageBox {
public:
    ScopedRecordingMessageBox() : m_scope(*this) {}

private:
    MessageBoxHandlerScope m_scope;
};
