// The window procedure, the fixed GL view and state, and the transfer of the frame to the window.
#pragma once

#include "platform/win32.h"

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Handles size, close and the screen-saver commands; passes the rest to DefWindowProcA.
void setupProjection(int width, int height);
// Viewport and a 45-degree perspective for a client area of width x height.
int setupGlState();
// The fixed GL state of a new context; 0 only when prepareGl fails.
int prepareGl();
// Nothing to prepare: returns 1.
void presentFrame();
// Zooms by DisplayScale, draws the frame buffer at the window's lower-left corner, swaps.
