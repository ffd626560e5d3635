#pragma once
// Message boxes and prompts. The core never talks to a display: every box goes
// through one handler, which the desktop program installs and tests script.
#include <string>
#include <vector>

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TASKMODAL = 0x2000,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows a box and answers the button pressed (IDOK, IDYES...).
    virtual int Show(void* owner, const std::string& text, const std::string& caption, unsigned type) = 0;
    // Shows a box that only tells something and returns at once; the box stays until someone
    // closes it. A handler without such boxes shows it as any other.
    virtual void ShowModeless(const std::string& text, const std::string& caption, unsigned type) {
        Show(nullptr, text, caption, type);
    }
};

// Installs the handler (nullptr: boxes go to standard error and answer their default button).
void SetMessageBoxHandler(IMessageBox* handler);
IMessageBox* GetMessageBoxHandler();

// A box that blocks the whole task: MB_TASKMODAL is always added to the type.
int TaskModalMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned type);
// An ordinary application box.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);
// A question whose answer No (or Cancel) keeps things as they are. Nobody is asked while boxes
// are unattended: the answer is No, and `kept` (what stayed as it was) is noted.
int AskOrKeep(const std::string& text, const std::string& caption, unsigned type, const std::string& kept);

// What a box left while boxes were unattended.
struct UnattendedNote {
    bool kept = false;  // a question answered without asking; text says what was kept
    std::string text;   // the box's text, or what a question kept
};

// While one lives, no box waits on a person (an import pass that nobody watches): a question
// is not asked and takes the answer that destroys nothing, any other box is shown without
// waiting for its button. Each is noted for the pass to log. Scopes nest; the outermost notes.
class CUnattendedBoxes {
public:
    // Inactive (the boxes wait as usual) when `active` is false.
    explicit CUnattendedBoxes(bool active = true);
    ~CUnattendedBoxes();
    CUnattendedBoxes(const CUnattendedBoxes&) = delete;
    CUnattendedBoxes& operator=(const CUnattendedBoxes&) = delete;

    // The notes since the last call, oldest first.
    std::vector<UnattendedNote> TakeNotes();
    // Adds a note to the outermost scope, when one lives (the box functions do).
    static void Note(bool kept, const std::string& text);

private:
    CUnattendedBoxes* m_outer;
    std::vector<UnattendedNote> m_notes;
};

// Whether boxes are unattended now.
bool BoxesUnattended();

// Attended boxes for as long as it lives, inside an unattended stretch: the window messages a
// pass lets run are a person's commands (Setup, help...), whose boxes wait and ask as ever.
class CAttendedBoxes {
public:
    CAttendedBoxes();
    ~CAttendedBoxes();
    CAttendedBoxes(const CAttendedBoxes&) = delete;
    CAttendedBoxes& operator=(const CAttendedBoxes&) = delete;

private:
    CUnattendedBoxes* m_suspended;
};
