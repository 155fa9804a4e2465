// Scripted failures of platform operations: every call of an operation is counted (face::enter,
// for every backend), and the K-th call of a named one can be made to fail, by a harness's script,
// the page address's fail=OP[@K] or a played demo. A failure is written "OP[@K]", the
// operation's platform name and the call number (1 when left out).
#pragma once

#include <string>

namespace fault_injection {

// Every operation that can be counted and made to fail, by the platform's own name; "gl" counts
// every GL call.
enum Operation {
    opGetModuleHandleA, opLoadIconA, opLoadCursorA, opRegisterClassA, opUnregisterClassA,
    opAdjustWindowRectEx, opCreateWindowExA, opShowWindow, opSetForegroundWindow, opSetFocus,
    opDestroyWindow, opMoveWindow, opGetWindowRect, opDefWindowProcA, opPeekMessageA,
    opTranslateMessage, opDispatchMessageA, opPostMessageA, opSendMessageA, opPostQuitMessage,
    opMessageBoxA, opGetAsyncKeyState, opGetCursorPos, opShowCursor, opGetSystemMetrics, opGetDC,
    opReleaseDC, opChoosePixelFormat, opSetPixelFormat, opwglCreateContext, opwglMakeCurrent,
    opwglDeleteContext, opSwapBuffers, opGl, operationCount
};

const char* nameOf(Operation operation);

bool isOperation(const char* name);
// Whether the name is one of the operations above.
bool readWritten(const char* written, std::string* operation, int* nthCall);
// Reads "OP[@K]": a known operation and a call number from 1 (1 when left out); false otherwise.
bool failCall(const char* operation, int nthCall);
// The nth call (from 1) of the named operation fails; false for an unknown name or a count below 1.
bool failCallWritten(const char* written);
// The same from its written form "OP[@K]"; false when it does not read as one.
bool countCall(Operation operation, int* callNumber);
// Counts a call of the operation and gives its number; true when it is scripted to fail.

void reset();
// Forgets every scripted failure and call count, as at process start (for runs repeated in one process).

}  // namespace fault_injection
