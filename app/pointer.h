// The pointer's position mapped to buffer coordinates, and the window keys F1-F5 and M.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The pointer in buffer coordinates for the current pass.
extern int32_t pointerColumn;
extern int32_t pointerRow;

int32_t cursorColumn(HWND window);
// The pointer's offset from the window's left edge on a scale of 0..320 across the window.
int32_t cursorRow(HWND window);
// The pointer's offset from the window's bottom edge on a scale of 0..240 up the window.
void readPointer();
// pointerColumn and pointerRow from the two mappings of windowHandle.
void handleWindowKeys();
// F1-F5 rebuild the window at scale 1-5; M moves it to the pointer and shows the pointer.
