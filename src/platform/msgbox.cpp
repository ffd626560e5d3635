#include "platform/msgbox.h"

#include <cstdio>

namespace {
IMessageBox* g_handler = nullptr;

int DefaultAnswer(unsigned type) {
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDNO;
    default: return IDOK;
    }
}
}  // namespace

void SetMessageBoxHandler(IMessageBox* handler) { g_handler = handler; }
IMessageBox* GetMessageBoxHandler() { return g_handler; }

static int ShowBox(void* owner, const std::string& text, const std::string& caption, unsigned type) {
    if (g_handler) return g_handler->Show(owner, text, caption, type);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DefaultAnswer(type);
}

int TaskModalMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned type) {
    return ShowBox(owner, text, caption, type | MB_TASKMODAL);
}

int AfxMessageBox(const std::string& text, unsigned type) { return ShowBox(nullptr, text, "Ferrund", type); }
