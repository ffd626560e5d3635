/*
 * Implements the recording message box behind the test helpers. Show takes the next queued answer,
 * or DefaultAnswer when the queue is empty, and records the box with that answer; ShowModeless
 * records a box without using up an answer. Every member reads or changes the box list and the
 * answer queue under one mutex, so boxes shown from a worker thread are seen by the test.
 * MessageBoxHandlerScope installs a handler and puts back the previous one, so scopes must end in
 * reverse order of creation.
 */
#include "recording_msgbox.h"

#include <ostream>
#include <stdexcept>

std::ostream& operator<<(std::ostream& os, const RecordedBox& box) {
    // The stream is switched back to decimal, so the answer and anything written after this box
    // are not printed in hex.
    os << "box [" << box.caption << "] \"" << box.text << "\" type 0x" << std::hex << box.type << std::dec
       << " answered " << box.answer;
    if (box.owner) os << " owner " << box.owner;
    if (box.modeless) os << " modeless";
    return os;
}

int RecordingMessageBox::Show(void* owner, const std::string& text, const std::string& caption, unsigned type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The default is worked out first and replaced only when an answer is queued; queued answers
    // are used front to back, in the order Answer or Answers added them.
    int answer = DefaultAnswer(type);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_boxes.push_back(RecordedBox{owner, text, caption, type, answer});
    return answer;
}

void RecordingMessageBox::ShowModeless(const std::string& text, const std::string& caption, unsigned type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A modeless box waits for no button, so it uses up no queued answer; it is recorded as
    // answered IDOK.
    m_boxes.push_back(RecordedBox{nullptr, text, caption, type, IDOK, true});
}

RecordingMessageBox& RecordingMessageBox::Answer(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(id);
    return *this;
}

RecordingMessageBox& RecordingMessageBox::Answers(std::initializer_list<int> ids) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.insert(m_answers.end(), ids.begin(), ids.end());
    return *this;
}

size_t RecordingMessageBox::PendingAnswers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers.size();
}

std::vector<RecordedBox> RecordingMessageBox::Boxes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

std::vector<std::string> RecordingMessageBox::Texts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    texts.reserve(m_boxes.size());
    for (const auto& box : m_boxes) texts.push_back(box.text);
    return texts;
}

size_t RecordingMessageBox::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes.size();
}

RecordedBox RecordingMessageBox::Last() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Throws instead of calling back() on an empty vector.
    if (m_boxes.empty()) throw std::out_of_range("RecordingMessageBox::Last: no message box was shown");
    return m_boxes.back();
}

size_t RecordingMessageBox::CountContaining(const std::string& part) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const auto& box : m_boxes)
        if (box.text.find(part) != std::string::npos) ++n;
    return n;
}

void RecordingMessageBox::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes.clear();
    m_answers.clear();
}

int RecordingMessageBox::DefaultAnswer(unsigned type) {
    // Only the low four bits, which hold the button set, decide: a type of MB_YESNO |
    // MB_ICONQUESTION masks to MB_YESNO and answers IDNO.
    switch (type & 0xFu) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    default: return IDOK;
    }
}

// m_previous is read before the new handler is installed, so the destructor can restore it.
MessageBoxHandlerScope::MessageBoxHandlerScope(IMessageBox& handler) : m_previous(GetMessageBoxHandler()) {
    SetMessageBoxHandler(&handler);
}

MessageBoxHandlerScope::~MessageBoxHandlerScope() { SetMessageBoxHandler(m_previous); }
