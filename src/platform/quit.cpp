/*
 * A quit request sets the flag and then passes the exit code to the installed handler, if there is
 * one.
 */
#include "platform/quit.h"

namespace {
std::function<void(int)> g_handler;
bool g_requested = false;
}  // namespace

void PostQuitMessage(int exitCode) {
    g_requested = true;
    if (g_handler) g_handler(exitCode);
}

void SetQuitHandler(std::function<void(int)> handler) { g_handler = std::move(handler); }
bool QuitRequested() { return g_requested; }
void ResetQuitRequest() { g_requested = false; }
