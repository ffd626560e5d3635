#pragma once
// Message boxes and prompts. The core never talks to a display: every box goes
// through one handler, which the desktop program installs and tests script.
#include <string>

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
};

// Installs the handler (nullptr: boxes go to standard error and answer their default button).
void SetMessageBoxHandler(IMessageBox* handler);
IMessageBox* GetMessageBoxHandler();

// A box that blocks the whole task: MB_TASKMODAL is always added to the type.
int TaskModalMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned type);
// An ordinary application box.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);
