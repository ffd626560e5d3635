#pragma once
// Asking the program to end; the desktop program installs what ending means.
#include <functional>

void PostQuitMessage(int exitCode);
void SetQuitHandler(std::function<void(int)> handler);
// Whether a quit was asked for since the last reset (for code without a handler, and tests).
bool QuitRequested();
void ResetQuitRequest();
