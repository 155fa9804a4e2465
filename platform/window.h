// The window, its device context and GL context, opened at a display scale and closed again.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Handles held while the window is open; null while nothing is held.
extern HINSTANCE instanceHandle;
extern HWND windowHandle;
extern HDC deviceContext;
extern HGLRC renderingContext;

// The window is 320 x DisplayScale by 240 x DisplayScale; set only by openScaledWindow.
extern int32_t DisplayScale;
// The primary screen's size, read once at start-up.
extern int32_t screenWidth;
extern int32_t screenHeight;

int openGlWindow(const char* title, int width, int height, int column, int row, int colourBits);
// 1 when the window is shown with its context current; 0 after a failure was reported.
void closeGlWindow();
// Releases context, device context and window (whichever are held), then unregisters the class.
void openScaledWindow(int scale);
// Sets DisplayScale and opens the window centred on the screen at that scale.
