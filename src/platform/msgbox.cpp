/*
 * Every box goes through ShowBox, which decides by two globals: the installed handler, and the
 * unattended scope that is live, if any. While a scope is live, a question is answered without
 * being shown and is noted; any other box is noted and shown without waiting for its button.
 * Otherwise the handler shows the box, or, with no handler, its text goes to standard error and it
 * answers its default button. CUnattendedBoxes and CAttendedBoxes set g_unattended on construction
 * and restore it on destruction, so they work as nested scopes.
 */
#include "platform/msgbox.h"

#include <cstdio>

namespace {
IMessageBox* g_handler = nullptr;
CUnattendedBoxes* g_unattended = nullptr;

// The low four bits hold the button set. Anything other than OK alone counts as a question; icon
// and modal flags do not.
bool IsQuestion(unsigned type) { return (type & 0xF) != MB_OK; }

int DefaultAnswer(unsigned type) {
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    default: return IDOK;
    }
}

// The answer of a question nobody is there to answer: the one that changes nothing.
int UnattendedAnswer(unsigned type) { return (type & 0xF) == MB_OKCANCEL ? IDCANCEL : IDNO; }

// A log line is one line: the box's lines joined.
std::string OneLine(const std::string& text) {
    // Runs of line breaks and tabs become one space, and leading or trailing ones none: "a\n\nb"
    // gives "a b".
    std::string line;
    bool gap = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            gap = !line.empty();
            continue;
        }
        if (gap) line += ' ';
        gap = false;
        line += c;
    }
    return line;
}

int ShowBox(void* owner, const std::string& text, const std::string& caption, unsigned type) {
    if (g_unattended) {
        if (IsQuestion(type)) {
            const int answer = UnattendedAnswer(type);
            const char* said = answer == IDNO ? "No" : "Cancel";
            CUnattendedBoxes::Note(true, std::string("Not asked, answered ") + said + ": " + OneLine(text));
            return answer;
        }
        CUnattendedBoxes::Note(false, text);
        // Only the handler's modeless form returns at once. Without a handler, the text goes to
        // standard error.
        if (g_handler) g_handler->ShowModeless(text, caption, type);
        else std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return IDOK;
    }
    if (g_handler) return g_handler->Show(owner, text, caption, type);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DefaultAnswer(type);
}
}  // namespace

void SetMessageBoxHandler(IMessageBox* handler) { g_handler = handler; }
IMessageBox* GetMessageBoxHandler() { return g_handler; }

int TaskModalMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned type) {
    return ShowBox(owner, text, caption, type | MB_TASKMODAL);
}

int AfxMessageBox(const std::string& text, unsigned type) { return ShowBox(nullptr, text, "Ferrund", type); }

int AskOrKeep(const std::string& text, const std::string& caption, unsigned type, const std::string& kept) {
    // Unlike ShowBox, this notes kept and not the question's text.
    if (!g_unattended) return TaskModalMessageBox(nullptr, text, caption, type);
    CUnattendedBoxes::Note(true, kept);
    return UnattendedAnswer(type);
}

// Only the outermost active scope becomes g_unattended. An inner scope records the outer one and
// leaves it in place.
CUnattendedBoxes::CUnattendedBoxes(bool active) : m_outer(g_unattended) {
    if (active && !m_outer) g_unattended = this;
}

CUnattendedBoxes::~CUnattendedBoxes() {
    // Only the scope that installed itself clears the global. Inner scopes and inactive ones leave
    // it alone.
    if (g_unattended == this) g_unattended = nullptr;
}

std::vector<UnattendedNote> CUnattendedBoxes::TakeNotes() {
    // Note always adds to the outermost scope, so an inner scope takes the notes from there.
    CUnattendedBoxes& owner = m_outer ? *m_outer : *this;
    std::vector<UnattendedNote> notes;
    notes.swap(owner.m_notes);
    return notes;
}

void CUnattendedBoxes::Note(bool kept, const std::string& text) {
    if (g_unattended) g_unattended->m_notes.push_back(UnattendedNote{kept, text});
}

bool BoxesUnattended() { return g_unattended != nullptr; }

// Unattended boxes are switched off until destruction puts the scope back. Boxes shown meanwhile
// are not noted.
CAttendedBoxes::CAttendedBoxes() : m_suspended(g_unattended) { g_unattended = nullptr; }

CAttendedBoxes::~CAttendedBoxes() { g_unattended = m_suspended; }
